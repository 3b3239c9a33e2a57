/*
 * Runs the program without a person: the whole script goes into the keyboard at the first request
 * for keys, later requests add none, and the screen is saved only in finish. Errors go to standard
 * error, apart from the console lines on standard output.
 */
#include "platform/host/frontend/headless.h"

#include <cstdio>

#include "platform/host/frontend/png_file.h"
#include "platform/host/machine/vga_picture.h"
#include "terminal/cp437_text.h"

namespace host {

std::vector<uint8_t> textScreenDump(const Vga& vga) {
    std::vector<uint8_t> dump;
    dump.reserve(4000);
    for (unsigned cell = 0; cell < 2000; ++cell) {
        dump.push_back(vga.character(cell));
        dump.push_back(vga.attribute(cell));
    }
    return dump;
}

void HeadlessFrontEnd::collectKeys(Keyboard& keyboard, bool) {
    // The whole script is typed ahead at the first keyboard call.
    if (!typed_) {
        for (uint8_t code : keys_) keyboard.press(code);
        typed_ = true;
    }
    // Checked at the first call too, so an empty script can ask for the break at once.
    if (!keyboard.waiting()) keyboard.requestBreak();
}

bool HeadlessFrontEnd::finish() {
    bool written = true;
    if (!dumpPath_.empty()) {
        const std::vector<uint8_t> dump = textScreenDump(vga_);
        std::FILE* file = std::fopen(dumpPath_.c_str(), "wbe");
        written = file != nullptr && std::fwrite(dump.data(), 1, dump.size(), file) == dump.size();
        // Buffered bytes may be written only at the close, so a full disk can show here after a
        // complete fwrite. A failed dump does not keep the picture from being tried.
        if (file != nullptr && std::fclose(file) != 0) written = false;
        if (!written) std::fprintf(stderr, "quorvista: cannot write %s\n", printableUtf8(dumpPath_).c_str());
    }
    std::string error;
    if (!pngPath_.empty() && !writePng(textModePicture(vga_), pictureWidth, pictureHeight, pngPath_, error)) {
        std::fprintf(stderr, "quorvista: %s\n", printableUtf8(error).c_str());
        written = false;
    }
    return written;
}

void HeadlessFrontEnd::playerFailed(const std::string& utf8Line) {
    std::fprintf(stderr, "quorvista: %s\n", printableUtf8(utf8Line).c_str());
}

}  // namespace host
