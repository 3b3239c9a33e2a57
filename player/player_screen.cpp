#include "player/player_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/printable_text.h"

namespace player {

namespace {

constexpr int meterBarWidth = 12;
constexpr int meterCellWidth = 2 + 2 + meterBarWidth + 2;  // "nn [" bar "] "

std::string bar(double fraction, int width, char filled, char empty) {
    const int count = std::clamp(static_cast<int>(std::lround(fraction * width)), 0, width);
    return std::string(static_cast<size_t>(count), filled) + std::string(static_cast<size_t>(width - count), empty);
}

std::string fitted(std::string line, int width) {
    if (static_cast<int>(line.size()) > width) line.resize(static_cast<size_t>(std::max(width, 0)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace

std::string clockText(double seconds) {
    const long whole = seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string noDeviceNotice(const std::string& reason, int width) {
    const std::string before = "No audio device (", after = "): playing on in silence.";
    const size_t room = static_cast<size_t>(std::max(width - 3, 0));
    std::string shown = printableText(reason);
    if (before.size() + shown.size() + after.size() > room) {
        const size_t keep = room > before.size() + after.size() + 3 ? room - before.size() - after.size() - 3 : 0;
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
        char number[32];
        std::snprintf(number, sizeof number, "%2zu ", i + 1);
        lines.push_back(std::string(i == 0 ? "  Samples: " : "           ") + number +
                        printableText(info.sampleNames[i]));
    }
    lines.push_back("  Length:  " + clockText(info.seconds) + "   Channels: " + std::to_string(info.channels));
    if (!notice.empty()) lines.push_back("  " + printableText(notice));
    lines.push_back("");
    return lines;
}

std::vector<std::string> blockLines(const PlayState& state, int width, int height) {
    // The last column stays free: a line that reaches it would wrap on some terminals.
    const int usable = std::max(width - 1, 20);
    const std::string times = clockText(std::min(state.position, state.seconds)) + " / " + clockText(state.seconds);
    const int progressWidth = std::clamp(usable - 2 - static_cast<int>(times.size()) - 3 - 1 - 8, 10, 60);
    const double fraction = state.seconds > 0 ? std::min(state.position / state.seconds, 1.0) : 1.0;
    std::vector<std::string> lines = {
        fitted("  " + times + "  [" + bar(fraction, progressWidth, '#', '.') + "]" + (state.paused ? "  paused" : ""),
               usable),
        fitted("  Esc or q: back   Space: pause   (Esc Esc ends random play)", usable)};

    const int perRow = std::max(1, (usable - 2) / meterCellWidth);
    const int rows = std::min(static_cast<int>((state.levels.size() + perRow - 1) / perRow), std::max(height - 4, 1));
    for (int row = 0; row < rows; ++row) {
        std::string line = " ";
        for (int column = 0; column < perRow; ++column) {
            const size_t channel = static_cast<size_t>(row * perRow + column);
            if (channel >= state.levels.size()) break;
            char number[32];
            std::snprintf(number, sizeof number, " %2zu [", channel + 1);
            line += number + bar(state.levels[channel], meterBarWidth, '#', ' ') + "]";
        }
        lines.push_back(fitted(line, usable));
    }
    return lines;
}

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
        const std::string distance = std::to_string(count - i);
        out += "\x1b[" + distance + "A\r" + lines[i] + "\x1b[K\x1b[" + distance + "B\r";
    }
    shown_ = lines;
    return out;
}

}  // namespace player
