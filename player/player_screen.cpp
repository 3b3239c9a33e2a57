/*
 * Turns the module's info and a PlayState into lines of text, and those lines into the output that
 * updates the terminal; the strings are returned, not printed here. blockLines stacks progress,
 * status and keys, then the meters, then the pattern, each part taking rows the earlier ones left.
 * PatternText keeps the pattern's cells between redraws, and BlockPainter compares the new block
 * with the last. The painter counts one screen row per line, so a line of the block must not wrap.
 */
#include "player/player_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/printable_text.h"

namespace player {

namespace {

constexpr int meterBarWidth = 12;
constexpr int meterCellWidth = 2 + 2 + meterBarWidth + 2;  // "nn [" bar "] "
constexpr int fewestPatternRows = 5;
constexpr int narrowestCell = 3;  // the note alone

// Rounded to the nearest cell: 0.3 of 12 is 3.6, so 4 are filled. The clamp keeps the total at the
// width even for a fraction outside 0 to 1.
std::string bar(double fraction, int width, char filled, char empty) {
    const int count = std::clamp(static_cast<int>(std::lround(fraction * width)), 0, width);
    return std::string(static_cast<size_t>(count), filled) + std::string(static_cast<size_t>(width - count), empty);
}

// Length is counted in bytes. Spaces dropped at the end leave nothing old on the screen, because
// BlockPainter clears the rest of a line it writes.
std::string fitted(std::string line, int width) {
    if (static_cast<int>(line.size()) > width) line.resize(static_cast<size_t>(std::max(width, 0)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The last column stays free: a line that reaches it would wrap on some terminals.
int usableWidth(int width) { return std::max(width - 1, 20); }

// Rows count from 0, so 100 rows end at 99 and still need two digits; 256 rows end at 255 and need
// three.
int rowDigits(int rows) { return rows > 100 ? static_cast<int>(std::to_string(rows - 1).size()) : 2; }

// " >12 " before the cells: the mark of the row playing and the row's number.
int rowPrefixWidth(int rows) { return 1 + 1 + rowDigits(rows) + 1; }

std::string number(int value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

std::string statusLine(const PlayState& state) {
    const PatternPosition& at = state.at;
    std::string line = "  Order " + number(at.order, 2) + "/" + number(std::max(at.orders - 1, 0), 2) + "  Pattern " +
                       number(at.pattern, 2) + "  Row " + number(at.row, 2) + "/" +
                       number(std::max(at.rows - 1, 0), 2) + "  Speed " + std::to_string(at.speed) + "  Tempo " +
                       std::to_string(at.tempo) + "  Volume " + (state.gainDecibels > 0 ? "+" : "") +
                       std::to_string(state.gainDecibels) + " dB";
    if (state.subsongs > 1)
        line += "  Subsong " + std::to_string(state.subsong + 1) + "/" + std::to_string(state.subsongs);
    return line;
}

// At 80 columns 79 are usable, and (79 - 2) / 18 puts 4 meters on a line. Ten channels then need
// (10 + 3) / 4 = 3 lines, fewer if rowsLeft is smaller, though one line is kept even when no row
// is left.
std::vector<std::string> meterLines(const PlayState& state, int usable, int rowsLeft) {
    const int perRow = std::max(1, (usable - 2) / meterCellWidth);
    const int rows = std::min(static_cast<int>((state.levels.size() + perRow - 1) / perRow), std::max(rowsLeft, 1));
    std::vector<std::string> lines;
    for (int row = 0; row < rows; ++row) {
        std::string line = " ";
        for (int column = 0; column < perRow; ++column) {
            const size_t channel = static_cast<size_t>(row * perRow + column);
            if (channel >= state.levels.size()) break;
            char name[32];
            std::snprintf(name, sizeof name, " %2zu [", channel + 1);
            const bool muted = channel < state.muted.size() && state.muted[channel];
            // The muted text is 12 characters, as wide as the bar, so the meters after it stay in
            // their columns.
            line += name + (muted ? std::string("   muted    ") : bar(state.levels[channel], meterBarWidth, '#', ' ')) +
                    "]";
        }
        lines.push_back(fitted(line, usable));
    }
    return lines;
}

// The channel numbers over the columns, then the rows around the one playing, that one in
// the middle.
std::vector<std::string> patternLines(const PlayState& state, int usable, int rowCount) {
    const PatternColumns& columns = state.pattern->columns();
    const std::vector<std::string>& text = state.pattern->rows();
    const int digits = rowDigits(state.at.rows);
    std::string heading(static_cast<size_t>(rowPrefixWidth(state.at.rows)), ' ');
    for (int channel = 0; channel < columns.channels; ++channel) {
        std::string name(1, ' ');
        name += std::to_string(channel + 1);
        if (static_cast<size_t>(channel) < state.muted.size() && state.muted[static_cast<size_t>(channel)])
            name += " off";
        name.resize(static_cast<size_t>(columns.cellWidth + 1), ' ');
        heading += name;
    }
    std::vector<std::string> lines = {fitted(heading, usable)};
    for (int i = 0; i < rowCount; ++i) {
        // With 7 rows and row 10 playing, this runs from 7 to 13.
        const int row = state.at.row - rowCount / 2 + i;
        // Blank lines stand in before the first and after the last row: the block keeps its number
        // of lines, which BlockPainter needs to redraw in place.
        if (row < 0 || row >= static_cast<int>(text.size())) {
            lines.push_back("");
            continue;
        }
        const std::string mark = row == state.at.row ? " >" : "  ";
        lines.push_back(fitted(mark + number(row, digits) + " " + text[static_cast<size_t>(row)], usable));
    }
    return lines;
}

}  // namespace

// Cuts fractions and has no hours: 125.9 gives "2:05" and 3725 gives "62:05". Zero or less gives
// "0:00".
std::string clockText(double seconds) {
    const long whole = seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string noDeviceNotice(const std::string& reason, int width) {
    const std::string before = "No audio device (", after = "): playing on in silence.";
    // Three columns go to the indent and the free last column. At width 80 that leaves 77; the
    // fixed words take 42, so a reason over 35 bytes is cut to 32 and "...".
    const size_t room = static_cast<size_t>(std::max(width - 3, 0));
    std::string shown = printableText(reason);
    if (before.size() + shown.size() + after.size() > room) {
        // The sizes are unsigned: without the test a narrow terminal would make the subtraction
        // wrap to a huge number.
        const size_t keep = room > before.size() + after.size() + 3 ? room - before.size() - after.size() - 3 : 0;
        // The byte at cut is the first one dropped; while it continues a character, cut moves back
        // to that character's start.
        size_t cut = std::min(keep, shown.size());
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        shown = shown.substr(0, cut) + "...";
    }
    return before + shown + after;
}

std::vector<std::string> headerLines(const ModuleInfo& info, const std::string& path, const std::string& notice) {
    std::vector<std::string> lines = {"", "  Module:  " + printableText(path),
                                      "  Title:   " + printableText(info.title)};
    for (size_t i = 0; i < info.sampleNames.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%2zu ", i + 1);
        lines.push_back(std::string(i == 0 ? "  Samples: " : "           ") + name +
                        printableText(info.sampleNames[i]));
    }
    std::string length = "  Length:  " + clockText(info.seconds) + "   Channels: " + std::to_string(info.channels);
    if (info.subsongs > 1) length += "   Subsongs: " + std::to_string(info.subsongs);
    lines.push_back(length);
    if (!notice.empty()) lines.push_back("  " + printableText(notice));
    lines.push_back("");
    return lines;
}

// Width 80 with 64 rows leaves 79 - 5 = 74 columns. Four channels get 74 / 4 - 1 = 17 each, or
// less if the full cell is narrower. For 32 channels that would be 1, too little for a note, so
// the first 74 / 4 = 18 are shown with cells of 3.
PatternColumns patternColumns(int channels, int fullCellWidth, int rows, int width) {
    const int room = usableWidth(width) - rowPrefixWidth(rows);
    PatternColumns columns;
    if (channels <= 0 || room <= narrowestCell) return columns;
    const int each = room / channels - 1;  // a "|" before each cell
    if (each >= narrowestCell) {
        columns.channels = channels;
        columns.cellWidth = fullCellWidth > 0 ? std::min(each, fullCellWidth) : each;
    } else {
        columns.channels = room / (narrowestCell + 1);
        columns.cellWidth = narrowestCell;
    }
    return columns;
}

void PatternText::update(const Decoder& decoder, int pattern, int rowCount, int width) {
    // Neither the decoder nor the row count is compared, so one PatternText must serve one decoder
    // only.
    if (pattern == pattern_ && width == width_) return;
    pattern_ = pattern;
    width_ = width;
    rows_.clear();
    const int fullCellWidth = static_cast<int>(decoder.patternCell(pattern, 0, 0, 0).size());
    columns_ = patternColumns(decoder.info().channels, fullCellWidth, rowCount, width);
    for (int row = 0; row < rowCount; ++row) {
        std::string line;
        for (int channel = 0; channel < columns_.channels; ++channel) {
            std::string cell = printableText(decoder.patternCell(pattern, row, channel, columns_.cellWidth));
            cell.resize(static_cast<size_t>(columns_.cellWidth), ' ');
            line += "|" + cell;
        }
        rows_.push_back(line);
    }
}

std::vector<std::string> blockLines(const PlayState& state, int width, int height) {
    const int usable = usableWidth(width);
    const std::string times = clockText(std::min(state.position, state.seconds)) + " / " + clockText(state.seconds);
    // Room is kept for "  paused" even while playing, so the bar does not change length at a
    // pause. At width 80 with "0:12 / 3:45" it is 79 - 2 - 11 - 3 - 1 - 8 = 54.
    const int progressWidth = std::clamp(usable - 2 - static_cast<int>(times.size()) - 3 - 1 - 8, 10, 60);
    // A length of zero shows a full bar and avoids the division.
    const double fraction = state.seconds > 0 ? std::min(state.position / state.seconds, 1.0) : 1.0;
    std::vector<std::string> lines = {
        fitted("  " + times + "  [" + bar(fraction, progressWidth, '#', '.') + "]" + (state.paused ? "  paused" : ""),
               usable),
        fitted(statusLine(state), usable),
        fitted("  Esc or q: back   Space: pause   Left/Right: 5 s back/on   +/-: volume", usable),
        fitted("  1-9,0: mute 1-10   [ ] or PgUp/PgDn: subsong   (Esc Esc ends random play)", usable)};
    const int fixed = static_cast<int>(lines.size());
    for (std::string& line : meterLines(state, usable, height - fixed - 1)) lines.push_back(std::move(line));

    // Rows for the pattern: what is left below the header when that leaves enough, else
    // what is left of the terminal (the header then scrolls away); an odd number, so that
    // the row playing is in the middle.
    const int left = height - 1 - static_cast<int>(lines.size()) - 1;  // the cursor's line, the heading
    // With 24 rows and one line of meters, left is 17. A header of 12 rows leaves 5, just enough
    // to keep it; one of 13 leaves 4, so the pattern takes all 17.
    int rowCount = left - state.linesAbove >= fewestPatternRows ? left - state.linesAbove : left;
    if (rowCount % 2 == 0) --rowCount;
    if (state.pattern != nullptr && rowCount >= fewestPatternRows && !state.pattern->rows().empty())
        for (std::string& line : patternLines(state, usable, rowCount)) lines.push_back(std::move(line));
    return lines;
}

int rowsOf(const std::vector<std::string>& lines, int width) {
    int rows = 0;
    for (const std::string& line : lines) {
        // Each character of the printable text takes one cell; a UTF-8 sequence is one.
        int cells = 0;
        for (unsigned char byte : line) cells += (byte & 0xC0) != 0x80;
        // Rounded up: 161 cells at width 80 take 3 rows. An empty line still takes one.
        rows += cells <= width || width <= 0 ? 1 : (cells + width - 1) / width;
    }
    return rows;
}

// Expects the cursor at the start of the line after the block and leaves it there. A block with
// another number of lines, as after restart, is written whole from the cursor down, and what stood
// above is not erased.
std::string BlockPainter::repaint(const std::vector<std::string>& lines) {
    std::string out;
    if (lines.size() != shown_.size()) {
        for (const std::string& line : lines) out += line + "\x1b[K\n";
        shown_ = lines;
        return out;
    }
    const size_t count = lines.size();
    for (size_t i = 0; i < count; ++i) {
        if (lines[i] == shown_[i]) continue;
        // For the third of 10 lines, i is 2: 8 up, rewrite, 8 down again.
        const std::string distance = std::to_string(count - i);
        out += "\x1b[" + distance + "A\r" + lines[i] + "\x1b[K\x1b[" + distance + "B\r";
    }
    shown_ = lines;
    return out;
}

}  // namespace player
