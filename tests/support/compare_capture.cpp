// Compares DOSBox's capture of a text screen (640 x 400: 8-pixel cells, no ninth column)
// with the host's VGA picture of it (720 x 400) with the ninth column of every cell left
// out. Prints the number of pixels that differ and the first few; exit code 0 when none do.
//   compare_capture DOSBOX.png HOST.png
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool readPng(const char* path, Picture& picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    Picture dosbox, host;
    if (argc != 3 || !readPng(argv[1], dosbox) || !readPng(argv[2], host)) {
        std::fprintf(stderr, "usage: compare_capture DOSBOX.png HOST.png (both readable)\n");
        return 2;
    }
    if (dosbox.width != 640 || dosbox.height != 400 || host.width != 720 || host.height != 400) {
        std::fprintf(stderr, "sizes %ux%u and %ux%u, want 640x400 and 720x400\n", dosbox.width, dosbox.height,
                     host.width, host.height);
        return 1;
    }
    unsigned differing = 0;
    for (unsigned y = 0; y < 400; ++y) {
        for (unsigned x = 0; x < 640; ++x) {
            const unsigned hostX = x / 8 * 9 + x % 8;
            const unsigned char* a = &dosbox.rgb[(y * 640 + x) * 3];
            const unsigned char* b = &host.rgb[(y * 720 + hostX) * 3];
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
                if (differing < 5)
                    std::printf("column %u row %u (pixel %u,%u): DOSBox %02X%02X%02X, host %02X%02X%02X\n", x / 8 + 1,
                                y / 16 + 1, x, y, a[0], a[1], a[2], b[0], b[1], b[2]);
                ++differing;
            }
        }
    }
    std::printf("%u of 256000 pixels differ\n", differing);
    return differing == 0 ? 0 : 1;
}
