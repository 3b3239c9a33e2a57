// What a screenshot of the window (xwd's file) shows, against a picture of --png:
//   window_shot picture SHOT.xwd OUT.png      the 720x400 picture in it, as a PNG to look at
//   window_shot same SHOT.xwd EXPECTED.png     exit 0 when it shows that picture exactly
//   window_shot cells SHOT.xwd EXPECTED.png ROW FIRST LAST
//                                              exit 0 when the cells of row ROW (1-25), columns
//                                              FIRST to LAST (1-80), hold the same glyphs as
//                                              there, whatever the colours
// The picture is found as the window shows it: scaled by the largest whole step that fits,
// centred.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/frontend/png_file.h"

namespace {

constexpr unsigned width = 720, height = 400;

uint32_t bigEndian(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

unsigned lowestBit(uint32_t mask) {
    unsigned shift = 0;
    while (mask != 0 && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The 720 x 400 picture inside a window's screenshot of 24 or 32 bits a pixel.
bool readShot(const char* path, std::vector<uint32_t>& picture) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 100) return false;
    const uint32_t headerSize = bigEndian(bytes, 0), shotWidth = bigEndian(bytes, 16),
                   shotHeight = bigEndian(bytes, 20), byteOrder = bigEndian(bytes, 28),
                   bitsPerPixel = bigEndian(bytes, 44), bytesPerLine = bigEndian(bytes, 48),
                   redMask = bigEndian(bytes, 56), greenMask = bigEndian(bytes, 60), blueMask = bigEndian(bytes, 64),
                   colours = bigEndian(bytes, 76);
    const size_t data = headerSize + size_t{colours} * 12;
    if (bitsPerPixel != 32 || bytes.size() < data + size_t{bytesPerLine} * shotHeight) return false;
    const unsigned scale = std::min(shotWidth / width, shotHeight / height);
    if (scale == 0) return false;
    const unsigned left = (shotWidth - scale * width) / 2, top = (shotHeight - scale * height) / 2;
    picture.assign(width * height, 0);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const size_t at = data + size_t{top + y * scale} * bytesPerLine + size_t{left + x * scale} * 4;
            const uint32_t pixel = byteOrder == 0 ? uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 |
                                                        uint32_t{bytes[at + 2]} << 16 | uint32_t{bytes[at + 3]} << 24
                                                  : bigEndian(bytes, at);
            picture[y * width + x] = ((pixel & redMask) >> lowestBit(redMask)) << 16 |
                                     ((pixel & greenMask) >> lowestBit(greenMask)) << 8 |
                                     ((pixel & blueMask) >> lowestBit(blueMask));
        }
    return true;
}

bool readPng(const char* path, std::vector<uint32_t>& picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;
    if (image.width != width || image.height != height) return false;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    picture.resize(width * height);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    return true;
}

// Which pixels of a cell differ from its top left one: the glyph's shape, for a glyph whose
// first pixel is background, as every letter's is.
std::vector<bool> shapeOf(const std::vector<uint32_t>& picture, unsigned row, unsigned column) {
    std::vector<bool> shape;
    const unsigned left = (column - 1) * 9, top = (row - 1) * 16;
    const uint32_t background = picture[top * width + left];
    for (unsigned y = top; y < top + 16; ++y)
        for (unsigned x = left; x < left + 9; ++x) shape.push_back(picture[y * width + x] != background);
    return shape;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc >= 4 ? argv[1] : "";
    std::vector<uint32_t> shot, expected;
    if (command.empty() || !readShot(argv[2], shot)) {
        std::fprintf(stderr, "window_shot: no window picture in %s\n", argc >= 3 ? argv[2] : "(none)");
        return 2;
    }
    if (command == "picture") {
        std::string error;
        if (host::writePng(shot, width, height, argv[3], error)) return 0;
        std::fprintf(stderr, "window_shot: %s\n", error.c_str());
        return 2;
    }
    if (!readPng(argv[3], expected)) {
        std::fprintf(stderr, "window_shot: no 720x400 picture in %s\n", argv[3]);
        return 2;
    }
    if (command == "same") {
        size_t differing = 0;
        for (size_t i = 0; i < shot.size(); ++i) differing += shot[i] != expected[i];
        if (differing == 0) return 0;
        std::fprintf(stderr, "window_shot: %zu pixels differ from %s\n", differing, argv[3]);
        return 1;
    }
    if (command == "cells" && argc == 7) {
        const unsigned row = static_cast<unsigned>(std::stoul(argv[4]));
        const unsigned first = static_cast<unsigned>(std::stoul(argv[5])),
                       last = static_cast<unsigned>(std::stoul(argv[6]));
        if (row < 1 || row > 25 || first < 1 || last > 80 || first > last) return 2;
        for (unsigned column = first; column <= last; ++column)
            if (shapeOf(shot, row, column) != shapeOf(expected, row, column)) {
                std::fprintf(stderr, "window_shot: row %u, column %u: another glyph than in %s\n", row, column,
                             argv[3]);
                return 1;
            }
        return 0;
    }
    std::fprintf(stderr, "window_shot: unknown command %s\n", command.c_str());
    return 2;
}
