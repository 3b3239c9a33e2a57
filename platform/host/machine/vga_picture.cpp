#include "platform/host/machine/vga_picture.h"

#include <png.h>

#include <cstdio>

namespace host {

namespace {

uint32_t rgbOf(const uint8_t* dac) {
    auto widen = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
    return widen(dac[0]) << 16 | widen(dac[1]) << 8 | widen(dac[2]);
}

// The cursor covers the last two scan lines of its cell.
constexpr unsigned cursorFirstLine = 14;

}  // namespace

std::vector<uint32_t> textModePicture(const Vga& vga) {
    std::vector<uint32_t> pixels(pictureWidth * pictureHeight);
    for (unsigned cell = 0; cell < 2000; ++cell) {
        const uint8_t glyph = vga.character(cell);
        const uint8_t attribute = vga.attribute(cell);
        const uint32_t foreground = rgbOf(vga.colourOf(attribute & 0x0F));
        const uint32_t background = rgbOf(vga.colourOf((attribute >> 4) & 0x07));
        const bool joins = glyph >= 0xC0 && glyph <= 0xDF;
        const bool cursor = vga.cursorVisible() && vga.cursorCell() == cell;
        const unsigned left = (cell % 80) * 9, top = (cell / 80) * 16;
        for (unsigned line = 0; line < 16; ++line) {
            const uint8_t bits = vga.glyphRow(glyph, line);
            uint32_t* row = &pixels[(top + line) * pictureWidth + left];
            for (unsigned x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? foreground : background;
            row[8] = joins && (bits & 0x01) ? foreground : background;
            if (cursor && line >= cursorFirstLine)
                for (unsigned x = 0; x < 9; ++x) row[x] = foreground;
        }
    }
    return pixels;
}

bool writePng(const std::vector<uint32_t>& pixels, unsigned width, unsigned height, const std::string& path,
              std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(width * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[y * width + x];
            row[x * 3] = static_cast<png_byte>(pixel >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(pixel >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace host
