#include "platform/host/frontend/window/player_terminal.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/machine/vga.h"
#include "platform/host/machine/vga_picture.h"

namespace {

class PlayerTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        vga.setTextMode();
        ASSERT_TRUE(terminal.opened()) << terminal.failure();
    }
    // As the player writes it on its side.
    void playerWrites(const std::string& bytes) {
        ASSERT_EQ(write(terminal.playerSide(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        terminal.readOutput();
    }
    // A cell's glyph (its first eight columns, line after line) and its two colours, as drawn.
    struct Cell {
        std::vector<uint8_t> rows;
        uint32_t ink = 0, paper = 0;
    };
    Cell cellAt(const std::vector<uint32_t>& picture, int column, int row) {
        Cell cell;
        cell.paper = picture[(row - 1) * 16 * host::pictureWidth + (column - 1) * 9];
        for (int line = 0; line < 16; ++line) {
            uint8_t bits = 0;
            for (int x = 0; x < 8; ++x) {
                const uint32_t pixel = picture[((row - 1) * 16 + line) * host::pictureWidth + (column - 1) * 9 + x];
                if (pixel != cell.paper) {
                    bits |= 0x80 >> x;
                    cell.ink = pixel;
                }
            }
            cell.rows.push_back(bits);
        }
        return cell;
    }
    std::vector<uint8_t> glyph(uint8_t code) {
        std::vector<uint8_t> rows;
        for (unsigned line = 0; line < 16; ++line) rows.push_back(vga.glyphRow(code, line));
        return rows;
    }
    host::Vga vga;
    host::PlayerTerminal terminal;
};

// The player's cells are drawn with the adapter's glyphs and its text colours: the
// terminal's red (1) is the PC's colour 4, bold makes it bright, a character of code page
// 437 is its glyph there, and one the code page lacks a question mark.
TEST_F(PlayerTerminalTest, DrawsWithTheAdaptersFontAndColours) {
    playerWrites("\x1b[2J\x1b[HA\x1b[31;44mB\x1b[1mC\x1b[0m\xe2\x96\x88\xe2\x82\xac");
    const std::vector<uint32_t> picture = terminal.picture(vga);
    const struct {
        int column;
        uint8_t code;
        unsigned ink, paper;
    } cases[] = {
        {1, 'A', 7, 0}, {2, 'B', 4, 1}, {3, 'C', 12, 1}, {4, 0xDB, 7, 7}, {5, '?', 7, 0},
    };
    for (const auto& c : cases) {
        const Cell cell = cellAt(picture, c.column, 1);
        // A full block is all ink, which this reading takes for its paper.
        EXPECT_EQ(cell.rows, c.code == 0xDB ? std::vector<uint8_t>(16) : glyph(c.code)) << "column " << c.column;
        EXPECT_EQ(cell.paper, host::rgbOfTextColour(vga, c.paper)) << "column " << c.column;
        if (c.code != 0xDB) {
            EXPECT_EQ(cell.ink, host::rgbOfTextColour(vga, c.ink)) << "column " << c.column;
        }
    }
}

TEST_F(PlayerTerminalTest, EightyByTwentyFive) {
    // The 25th line's last cell takes the character (the cursor hidden, as a player hides it).
    playerWrites("\x1b[?25l\x1b[25;80HZ");
    const Cell cell = cellAt(terminal.picture(vga), 80, 25);
    EXPECT_EQ(cell.rows, glyph('Z'));
}

// Keys sent reach the player's side; those it did not read come back once it has ended.
TEST_F(PlayerTerminalTest, KeysSentAndLeftUnread) {
    // As a player that reads keys one at a time.
    termios modes = {};
    ASSERT_EQ(tcgetattr(terminal.playerSide(), &modes), 0);
    cfmakeraw(&modes);
    tcsetattr(terminal.playerSide(), TCSANOW, &modes);
    terminal.send("q");
    char key = 0;
    ASSERT_EQ(read(terminal.playerSide(), &key, 1), 1);
    EXPECT_EQ(key, 'q');
    terminal.send("\x1b\x1b[A");
    EXPECT_EQ(terminal.unreadInput(), "\x1b\x1b[A");
}

// What the host shows below the player's output (the line of a failing player).
TEST_F(PlayerTerminalTest, ShowsAHostLine) {
    terminal.show("\x1b[3;1Hx");
    EXPECT_EQ(cellAt(terminal.picture(vga), 1, 3).rows, glyph('x'));
}

}  // namespace
