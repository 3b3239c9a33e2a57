// What the player shows in its terminal: the module's header once, then a block of lines
// (the progress line, where the module is, the keys, one meter per channel and, when the
// terminal has the rows for it, the pattern around the row playing) redrawn in place.
#pragma once

#include <string>
#include <vector>

#include "player/decoder.h"

namespace player {

// What the header says beside the module's own facts.
struct HeaderFacts {
    std::string path;  // the module as its owner knows it
    std::string notice;
    int repeat = 0;  // plays again after the first; -1: for ever
    int width = 80;
};

// The lines above the block: the module, its title, format, a few of its names (the rest
// counted), the first line of its message, its length, and any notice. Texts from the
// module are made printable here.
std::vector<std::string> headerLines(const ModuleInfo& info, const HeaderFacts& facts);

// All the module's names, with their numbers, then its message: what the texts view scrolls.
std::vector<std::string> moduleTexts(const ModuleInfo& info);

// The rows the lines take in a terminal of that width: a longer line goes on in the next.
int rowsOf(const std::vector<std::string>& lines, int width);

// The one line that says nothing will be heard, and why, cut to fit the width (after the
// header's indent of two).
std::string noDeviceNotice(const std::string& reason, int width);

// How the pattern view fits a width: the channels it shows (from the first) and the width
// of each cell. When not all fit, room is left for the heading to say which are shown.
struct PatternColumns {
    int first = 0;
    int channels = 0;
    int cellWidth = 0;
};
PatternColumns patternColumns(int channels, int fullCellWidth, int rows, int width);

// The rows of the pattern playing as the view shows them, one string of cells per row,
// made once for each pattern and width (the pattern itself never changes).
class PatternText {
public:
    // Makes the rows of the pattern for the width, unless they are made already; the
    // channels shown are moved along when the one given (the cursor's) is not among them.
    void update(const Decoder& decoder, int pattern, int rowCount, int width, int channel = 0);
    const std::vector<std::string>& rows() const { return rows_; }
    const PatternColumns& columns() const { return columns_; }

private:
    int pattern_ = -1, width_ = -1, first_ = 0;
    PatternColumns columns_;
    std::vector<std::string> rows_;
};

struct PlayState {
    double position = 0;  // seconds
    double seconds = 0;   // the subsong's length
    bool paused = false;
    std::vector<float> levels;  // per channel, 0 to 1
    std::vector<bool> muted;    // per channel
    int cursor = 0;             // the channel that m and s act on
    int gainDecibels = 0;
    int subsong = 0, subsongs = 1;  // the one heard now
    bool looping = false;
    PatternPosition at;
    const PatternText* pattern = nullptr;  // the pattern playing, or none
    // Shown in the pattern view's place while not null, from the line given.
    const std::vector<std::string>* texts = nullptr;
    int textsFrom = 0;
    int linesAbove = 0;  // the header, kept on the screen
};

// The block for a terminal of the given size; every line fits in the width. The meters
// narrow to show every channel and take what rows the header leaves (the rest of the
// channels are not shown); the pattern view, or the texts, come below them only when at
// least five of their rows fit below the header.
std::vector<std::string> blockLines(const PlayState& state, int width, int height);

// "m:ss".
std::string clockText(double seconds);

// Redraws a block of lines in place, below what was printed before it, rewriting only
// the lines that changed. The cursor is kept on the line after the block.
class BlockPainter {
public:
    // The text that turns the block last drawn into these lines.
    std::string repaint(const std::vector<std::string>& lines);
    // Forgets the block, so that the next one is drawn whole below the cursor.
    void restart() { shown_.clear(); }

private:
    std::vector<std::string> shown_;
};

}  // namespace player
