/*
 * Encodes the pixels as an 8-bit RGB PNG through libpng, one row at a time in a reused buffer. The
 * header must precede the rows, and pixels must hold at least width * height entries.
 */
#include "platform/host/frontend/png_file.h"

#include <png.h>

#include <cstdio>

namespace host {

bool writePng(const std::vector<uint32_t>& pixels, unsigned width, unsigned height, const std::string& path,
              std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (file == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error during the writing below jumps back here with a nonzero value, so failed
    // creation and failed encoding share one cleanup. The null tests come first because png_jmpbuf
    // needs a valid structure.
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
            // The casts keep the low byte of each shift: 0xAA5500 becomes AA, 55, 00.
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
