// The scripted front-end: keys from a script; at the end, the text screen written to a file
// and the picture to a PNG file, when they are asked for.
// Once the keys are used up, the next keyboard call ends the run as Ctrl-Break does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/frontend/front_end.h"
#include "platform/host/machine/vga.h"

namespace host {

class HeadlessFrontEnd : public FrontEnd {
public:
    HeadlessFrontEnd(const Vga& vga, std::vector<uint8_t> keys, std::string dumpPath, std::string pngPath = "")
        : vga_(vga), keys_(std::move(keys)), dumpPath_(std::move(dumpPath)), pngPath_(std::move(pngPath)) {}

    void collectKeys(Keyboard& keyboard, bool wait) override;
    bool finish() override;
    // No one is watching: the line, without a pause.
    void playerFailed(const std::string& utf8Line) override;

private:
    const Vga& vga_;
    std::vector<uint8_t> keys_;
    std::string dumpPath_;
    std::string pngPath_;
    bool typed_ = false;
};

// Text screen page 0 as it is: character, attribute, row after row.
std::vector<uint8_t> textScreenDump(const Vga& vga);

}  // namespace host
