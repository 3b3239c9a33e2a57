// The text screen drawn into a terminal with ANSI sequences: only the cells that changed
// since the last paint are sent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/frontend/terminal/colours.h"
#include "platform/host/machine/vga.h"
#include "terminal/glyphs.h"

namespace host {

class ScreenPainter {
public:
    explicit ScreenPainter(ColourDepth depth, GlyphTable glyphs = utf8Glyphs())
        : depth_(depth), glyphs_(std::move(glyphs)) {}

    // The bytes that bring the terminal from what was sent last to the screen as it is.
    std::string paint(const Vga& vga);
    // The terminal's content is unknown (cleared, resized, used by a player): paint all next time.
    void forget() { sent_.clear(); }

private:
    void spellCopyright(std::array<uint16_t, 80>& looks) const;

    ColourDepth depth_;
    GlyphTable glyphs_;
    std::optional<ColourTable> colours_;  // for the DAC as last painted
    std::vector<uint16_t> sent_;          // character and attribute of each cell as last sent
    uint32_t sentAppearance_ = 0;
    std::string foreground_, background_;  // the SGR parameters in force
};

}  // namespace host
