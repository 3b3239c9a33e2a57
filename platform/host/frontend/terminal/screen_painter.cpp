#include "platform/host/frontend/terminal/screen_painter.h"

#include "terminal/glyphs.h"

namespace host {

std::string ScreenPainter::paint(const Vga& vga) {
    std::string out;
    const bool everything = sent_.size() != 2000 || sentAppearance_ != vga.appearanceVersion();
    if (everything) {
        sent_.assign(2000, 0);
        foreground_.clear();
        background_.clear();
        std::array<Rgb, 16> colours;
        for (unsigned colour = 0; colour < 16; ++colour) colours[colour] = rgbOfDac(vga.colourOf(colour));
        if (!colours_ || colours_->colours() != colours) colours_.emplace(depth_, colours);
    }
    for (unsigned row = 0; row < 25; ++row) {
        bool cursorHere = false;  // the terminal's cursor stands at this cell
        for (unsigned column = 0; column < 80; ++column) {
            const unsigned cell = row * 80 + column;
            const uint8_t character = vga.character(cell);
            const uint8_t attribute = vga.attribute(cell);
            const uint16_t look = static_cast<uint16_t>(character << 8 | attribute);
            if (!everything && sent_[cell] == look) {
                cursorHere = false;
                continue;
            }
            sent_[cell] = look;
            if (!cursorHere) out += "\x1B[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";

            const unsigned foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
            const bool block = character == fullBlockGlyph;
            const std::string& wantedForeground =
                block ? foreground_ : colours_->foregroundParameters(foreground, background);
            const std::string& wantedBackground = colours_->backgroundParameters(block ? foreground : background);
            if (wantedForeground != foreground_ || wantedBackground != background_) {
                out += "\x1B[";
                if (wantedForeground != foreground_) out += wantedForeground;
                if (wantedBackground != background_) {
                    if (wantedForeground != foreground_) out += ';';
                    out += wantedBackground;
                }
                out += 'm';
                foreground_ = wantedForeground;
                background_ = wantedBackground;
            }
            out += block ? std::string(" ") : glyphs_[character];
            cursorHere = true;
        }
    }
    sentAppearance_ = vga.appearanceVersion();
    return out;
}

}  // namespace host
