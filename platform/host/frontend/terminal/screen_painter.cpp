#include "platform/host/frontend/terminal/screen_painter.h"

#include "terminal/glyphs.h"

namespace host {

namespace {

constexpr uint8_t copyrightGlyph = 0xF6;

// The colour a cell shows where it has no ink: a full block is all ink, drawn as a blank.
int blankColour(uint8_t character, uint8_t attribute) {
    if (character == fullBlockGlyph) return attribute & 0x0F;
    // Three bits of background: the attribute's top bit is left out, as in paint().
    if (character == ' ' || character == 0 || character == 0xFF) return (attribute >> 4) & 0x07;
    return -1;
}

}  // namespace

// Where the character set has no circled C, one letter would read as a plain "c": the two
// blank cells before it, of its own background, take "(c" and it the ")".
void ScreenPainter::spellCopyright(std::array<uint16_t, 80>& looks) const {
    if (glyphs_[copyrightGlyph] != "c") return;
    // Starts at 2 because the spelling needs two cells to the left in the same row.
    for (unsigned column = 2; column < 80; ++column) {
        const uint8_t character = static_cast<uint8_t>(looks[column] >> 8), attribute = looks[column] & 0xFF;
        if (character != copyrightGlyph) continue;
        const int background = (attribute >> 4) & 0x07;
        bool blanks = true;
        for (unsigned before = column - 2; before < column; ++before)
            blanks =
                blanks && blankColour(static_cast<uint8_t>(looks[before] >> 8), looks[before] & 0xFF) == background;
        // With anything else in those cells, the sign stays a single "c" and no text is
        // overwritten.
        if (!blanks) continue;
        looks[column - 2] = static_cast<uint16_t>('(' << 8 | attribute);
        looks[column - 1] = static_cast<uint16_t>('c' << 8 | attribute);
        looks[column] = static_cast<uint16_t>(')' << 8 | attribute);
    }
}

// Cells count as sent while the string is still being built, so the caller must write all of it,
// in order, or call forget().
std::string ScreenPainter::paint(const Vga& vga) {
    std::string out;
    const bool everything = sent_.size() != 2000 || sentAppearance_ != vga.appearanceVersion();
    if (everything) {
        // The zeros only give the vector its size; with everything set they are not compared.
        sent_.assign(2000, 0);
        foreground_.clear();
        background_.clear();
        std::array<Rgb, 16> colours;
        for (unsigned colour = 0; colour < 16; ++colour) colours[colour] = rgbOfDac(vga.colourOf(colour));
        // The table covers every pair of colours, so it is rebuilt only when the colours
        // themselves differ.
        if (!colours_ || colours_->colours() != colours) colours_.emplace(depth_, colours);
    }
    for (unsigned row = 0; row < 25; ++row) {
        // Starting false in each row gives the first cell sent there its own cursor move, so
        // nothing depends on how the terminal wraps after column 80.
        bool cursorHere = false;  // the terminal's cursor stands at this cell
        std::array<uint16_t, 80> looks;
        for (unsigned column = 0; column < 80; ++column)
            looks[column] =
                static_cast<uint16_t>(vga.character(row * 80 + column) << 8 | vga.attribute(row * 80 + column));
        spellCopyright(looks);
        for (unsigned column = 0; column < 80; ++column) {
            const unsigned cell = row * 80 + column;
            const uint16_t look = looks[column];
            const uint8_t character = static_cast<uint8_t>(look >> 8);
            const uint8_t attribute = look & 0xFF;
            if (!everything && sent_[cell] == look) {
                cursorHere = false;
                continue;
            }
            sent_[cell] = look;
            // Terminal positions count from 1: row 1, column 5 here is sent as "2;6".
            if (!cursorHere) out += "\x1B[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";

            const unsigned foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
            const bool block = character == fullBlockGlyph;
            // A block is drawn as a space, which shows no foreground, so the one in force is kept
            // and its colour goes out as background. Attribute 0x1E gives a space on colour 14.
            const std::string& wantedForeground =
                block ? foreground_ : colours_->foregroundParameters(foreground, background);
            const std::string& wantedBackground = colours_->backgroundParameters(block ? foreground : background);
            // Only the part that changed is sent: "1;33" and "44" together become "1;33;44",
            // joined by the ';' below.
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
            // Holds as long as each glyph fills exactly one column.
            cursorHere = true;
        }
    }
    sentAppearance_ = vga.appearanceVersion();
    return out;
}

}  // namespace host
