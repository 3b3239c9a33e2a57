/*
 * Reads the title, sample names and playing time straight from a module's bytes, without producing
 * audio. readModuleInfo first checks the mark, the position count and the total size; the two
 * helpers index the bytes unchecked and depend on that. info is left untouched when a check fails.
 */
#include "player/module_info.h"

#include <set>

namespace player {

namespace {

constexpr size_t headerSize = 1084;
// 64 rows of 4 channels with 4 bytes a cell.
constexpr size_t patternSize = 1024;

std::string textField(const std::string& bytes, size_t at, size_t size) {
    std::string text;
    for (size_t i = at; i < at + size && bytes[i] != 0; ++i)
        text += static_cast<unsigned char>(bytes[i]) >= 0x20 ? bytes[i] : '?';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Plays the order list through in ticks (speed: ticks per row; tempo: 2.5 / tempo seconds
// per tick), following pattern breaks and jumps, until a position comes round again.
double playingTime(const std::string& bytes, unsigned positions, unsigned patterns) {
    unsigned speed = 6, tempo = 125;
    double seconds = 0;
    std::set<unsigned> visited;
    unsigned position = 0, row = 0;
    // row stays below 64, so each pair has its own number: position 2, row 5 gives 133. Meeting
    // one again ends the walk, so a song that jumps back does not loop forever.
    while (position < positions && visited.insert(position * 64 + row).second) {
        const unsigned pattern = static_cast<unsigned char>(bytes[952 + position]);
        if (pattern >= patterns) break;
        int jumpTo = -1, breakTo = -1;
        for (unsigned channel = 0; channel < 4; ++channel) {
            const size_t cell = headerSize + pattern * patternSize + row * 16 + channel * 4;
            const unsigned effect = static_cast<unsigned char>(bytes[cell + 2]) & 0x0F;
            const unsigned parameter = static_cast<unsigned char>(bytes[cell + 3]);
            // Zero is skipped, which keeps tempo from becoming a zero divisor. 6 sets the speed,
            // 125 the tempo.
            if (effect == 0x0F && parameter != 0) (parameter < 32 ? speed : tempo) = parameter;
            if (effect == 0x0B) jumpTo = static_cast<int>(parameter);
            // The parameter's two hex digits are read as decimal ones: 32h means row 32.
            if (effect == 0x0D) breakTo = static_cast<int>((parameter >> 4) * 10 + (parameter & 0x0F));
        }
        // Added after the row's effects, so a new speed already counts here. At 6 and 125 a row
        // lasts 0.12 seconds.
        seconds += speed * 2.5 / tempo;
        if (jumpTo >= 0 || breakTo >= 0) {
            // With both effects in a row, the jump gives the position and the break the row.
            position = jumpTo >= 0 ? static_cast<unsigned>(jumpTo) : position + 1;
            row = breakTo >= 0 && breakTo < 64 ? static_cast<unsigned>(breakTo) : 0;
        } else if (++row == 64) {
            row = 0;
            ++position;
        }
    }
    return seconds;
}

}  // namespace

bool readModuleInfo(const std::string& bytes, ModuleInfo& info) {
    if (bytes.size() < headerSize) return false;
    const std::string mark = bytes.substr(1080, 4);
    if (mark != "M.K." && mark != "M!K!" && mark != "4CHN" && mark != "FLT4") return false;
    const unsigned positions = static_cast<unsigned char>(bytes[950]);
    if (positions == 0 || positions > 128) return false;
    unsigned patterns = 0;
    // All 128 entries count, even those past the song's end: a highest entry of 9 means 10
    // patterns, so at least 11324 bytes.
    for (unsigned i = 0; i < 128; ++i) patterns = std::max(patterns, static_cast<unsigned char>(bytes[952 + i]) + 1u);
    if (bytes.size() < headerSize + patterns * patternSize) return false;

    info.title = textField(bytes, 0, 20);
    info.sampleNames.clear();
    for (size_t sample = 0; sample < 31; ++sample) {
        const std::string name = textField(bytes, 20 + 30 * sample, 22);
        if (!name.empty()) info.sampleNames.push_back(name);
    }
    info.seconds = playingTime(bytes, positions, patterns);
    return true;
}

}  // namespace player
