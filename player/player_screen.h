// What the player shows in its terminal: the module's header once, then a block of lines
// (the progress line, the keys, one meter per channel) redrawn in place.
#pragma once

#include <string>
#include <vector>

#include "player/decoder.h"

namespace player {

// The lines above the block: the module, its title, samples and length, and any notice.
// Texts from the module are made printable here.
std::vector<std::string> headerLines(const ModuleInfo& info, const std::string& path, const std::string& notice);

// The one line that says nothing will be heard, and why, cut to fit the width (after the
// header's indent of two).
std::string noDeviceNotice(const std::string& reason, int width);

struct PlayState {
    double position = 0;  // seconds
    double seconds = 0;   // the module's length
    bool paused = false;
    std::vector<float> levels;  // per channel, 0 to 1
};

// The block for a terminal of the given size; every line fits in the width. The meters
// take what rows are left, the rest of the channels are not shown.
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
