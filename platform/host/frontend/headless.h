// The scripted front-end: keys from a script, the text screen written to a file at the end.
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
    HeadlessFrontEnd(const Vga& vga, std::vector<uint8_t> keys, std::string dumpPath)
        : vga_(vga), keys_(std::move(keys)), dumpPath_(std::move(dumpPath)) {}

    void collectKeys(Keyboard& keyboard, bool wait) override;
    void finish() override;

private:
    const Vga& vga_;
    std::vector<uint8_t> keys_;
    std::string dumpPath_;
    bool typed_ = false;
};

// Text screen page 0 as it is: character, attribute, row after row.
std::vector<uint8_t> textScreenDump(const Vga& vga);

}  // namespace host
