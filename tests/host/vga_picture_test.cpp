/*
 * Checks the picture made from the emulated adapter's text screen pixel by pixel, the list of
 * sources that tells when to draw it again, and the PNG writer. The fixture's tests work on the
 * shared host::pc(), so each runs in a child: prepare() sets up the display, the test writes or
 * moves something, and render() must follow before pixel() or inked() shows it. The source tests
 * use adapters of their own and compare picture and sources before and after one change.
 */
#include "platform/host/machine/vga_picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "display/display_setup.h"
#include "display/screen.h"
#include "platform/host/frontend/png_file.h"
#include "platform/host/pc.h"
#include "tests/support/child_run.h"

namespace {

// Six-bit palette values widen to eight by repeating their top two bits: 20 gives 20 * 4 + 1 =
// 51h, and 22 gives 22 * 4 + 1 = 59h.
constexpr uint32_t greyGreen = 0x515951;  // palette entry 4 at 20, 22, 20
constexpr uint32_t cyan = 0x00AAAA;

class VgaPicture : public ::testing::Test {
protected:
    // The screen of the tests, drawn in the child each test runs in.
    void prepare() {
        host::pc().vga.setTextMode();
        prepareDisplay();
        fillBlocks(1);
    }
    // The pixel at x (0-8) and line (0-15) of a cell.
    uint32_t pixel(int column, int row, int x, int line) {
        return picture[((row - 1) * 16 + line) * host::pictureWidth + (column - 1) * 9 + x];
    }
    // One line of a cell as text, '#' where the pixel is exactly the ink; any other colour, not
    // just the background, shows as '.'.
    std::string inked(int column, int row, int line, uint32_t ink) {
        std::string marks;
        for (int x = 0; x < 9; ++x) marks += pixel(column, row, x, line) == ink ? '#' : '.';
        return marks;
    }
    void render() { picture = host::textModePicture(host::pc().vga); }
    std::vector<uint32_t> picture;
};

TEST_F(VgaPicture, TheFullBlockFieldHasNoSeams) {
    testing_support::inChild([&] {
        prepare();
        render();
        ASSERT_EQ(picture.size(), 720u * 400u);
        // Ninth columns are included: one left in another colour would draw a vertical line
        // between cells.
        for (uint32_t value : picture) ASSERT_EQ(value, greyGreen);
    });
}

TEST_F(VgaPicture, GlyphsFromTheUploadedFont) {
    testing_support::inChild([&] {
        prepare();
        // The seven characters land in columns 10 to 16 of row 5. The literal is split after F6
        // because a hex escape takes every hex digit that follows, and would swallow the '0'.
        writeAt(10, 5, 3, 4,
                "\xF6"
                "0"
                "\xDA\xC4\xC4\xBF"
                "\xB3");
        render();
        // The circled C.
        EXPECT_EQ(inked(10, 5, 2, cyan), "..####...");
        EXPECT_EQ(inked(10, 5, 4, cyan), "#..##..#.");
        EXPECT_EQ(inked(10, 5, 6, cyan), "#.#....#.");
        // A digit's vertical strokes are three pixels wide.
        EXPECT_EQ(inked(11, 5, 5, cyan), "###..###.");
        // The rounded corner, and its eighth column repeated into the ninth.
        EXPECT_EQ(inked(12, 5, 7, cyan), ".....####");
        EXPECT_EQ(inked(12, 5, 9, cyan), "...####..");
        EXPECT_EQ(inked(12, 5, 12, cyan), "...###...");
        // The frame's horizontal line, two rows high, joined across cells.
        for (int column : {13, 14}) {
            EXPECT_EQ(inked(column, 5, 7, cyan), "#########");
            EXPECT_EQ(inked(column, 5, 8, cyan), "#########");
            EXPECT_EQ(inked(column, 5, 6, cyan), ".........");
        }
        // BFh lies outside C0h to DFh, the codes whose eighth column the adapter repeats into the
        // ninth. Nothing is lost, as the stroke ends at the fourth pixel.
        EXPECT_EQ(inked(15, 5, 7, cyan), "####.....");
        // The vertical line is no line-drawing code for the ninth column: it stays background.
        EXPECT_EQ(inked(16, 5, 0, cyan), "...###...");
        EXPECT_EQ(pixel(16, 5, 8, 0), greyGreen);
    });
}

TEST_F(VgaPicture, TheCursorShowsOnlyWhenVisible) {
    testing_support::inChild([&] {
        prepare();
        host::Vga& vga = host::pc().vga;
        vga.setCursorCell(0);
        render();
        EXPECT_EQ(pixel(1, 1, 0, 15), greyGreen) << "hidden by the display set-up";
        vga.setTextMode();
        render();
        EXPECT_EQ(pixel(1, 1, 0, 15), 0xAAAAAAu) << "the standard mode's cursor, light grey on black";
        EXPECT_EQ(pixel(1, 1, 0, 13), 0x000000u);
    });
}

// The window draws again only when the sources change, so no change of the picture may
// leave them the same.
TEST(VgaPictureSources, EveryChangeOfThePictureChangesThem) {
    const struct {
        const char* what;
        std::function<void(host::Vga&)> change;
    } cases[] = {
        {"a character", [](host::Vga& vga) { vga.setCell(1999, 'A', 0x07); }},
        {"an attribute", [](host::Vga& vga) { vga.setCell(80, ' ', 0x70); }},
        {"a glyph row",
         [](host::Vga& vga) {
             // Plane 2 alone at A0000h, as a font upload maps it.
             for (const auto& [port, index, value] : {std::tuple{0x3C4, 2, 0x04}, std::tuple{0x3C4, 4, 0x07},
                                                      std::tuple{0x3CE, 5, 0x00}, std::tuple{0x3CE, 6, 0x04}}) {
                 // The adapter's registers come in pairs of ports: the index goes to the first,
                 // the value to the one after it.
                 vga.writePort(static_cast<uint16_t>(port), static_cast<uint8_t>(index));
                 vga.writePort(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value));
             }
             vga.writeWindow(' ' * 32 + 3, 0x18);
         }},
        {"a colour",
         [](host::Vga& vga) {
             vga.writePort(0x3C8, 7);
             for (int i = 0; i < 3; ++i) vga.writePort(0x3C9, 63);
         }},
        {"the cursor moved", [](host::Vga& vga) { vga.setCursorCell(100); }},
        {"the cursor hidden", [](host::Vga& vga) { vga.setCursorShape(0x2000); }},
    };
    for (const auto& c : cases) {
        // A fresh adapter for each case keeps one change from hiding or adding to another.
        auto vga = std::make_unique<host::Vga>();
        vga->setTextMode();
        const std::vector<uint32_t> picture = host::textModePicture(*vga);
        const std::vector<uint8_t> sources = host::textModePictureSources(*vga);
        EXPECT_EQ(host::textModePictureSources(*vga), sources) << "unchanged";
        c.change(*vga);
        // Asserted first, because a change that does not show in the picture would prove nothing
        // about the sources.
        ASSERT_NE(host::textModePicture(*vga), picture) << c.what << ": the change shows";
        EXPECT_NE(host::textModePictureSources(*vga), sources) << c.what;
    }
}

TEST(Png, WrittenAndReadableBack) {
    const std::string path = ::testing::TempDir() + "/picture.png";
    std::string error;
    std::vector<uint32_t> pixels(720 * 400, greyGreen);
    ASSERT_TRUE(host::writePng(pixels, 720, 400, path, error)) << error;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char header[24];
    ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
    std::fclose(file);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 1), 3), "PNG");
    // After the 8-byte signature and the 8 bytes of chunk length and type come width and height,
    // high byte first: 720 is 00 00 02 D0.
    EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 720);
    EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 400);
    EXPECT_FALSE(host::writePng(pixels, 720, 400, "/no/such/folder/x.png", error));
}

}  // namespace
