// The front-end of the page: the text screen painted into the page's terminal (xterm.js)
// at most about 60 times a second and whenever the program waits for a key, the bytes the
// terminal sends read back as the PC's codes by the host's own decoder.
#pragma once

#include <chrono>
#include <string>

#include "platform/host/frontend/front_end.h"
#include "platform/host/frontend/terminal/screen_painter.h"
#include "platform/host/machine/vga.h"
#include "terminal/input_decoder.h"

namespace web {

class PageFrontEnd : public host::FrontEnd {
public:
    explicit PageFrontEnd(const host::Vga& vga);

    void collectKeys(host::Keyboard& keyboard, bool wait) override;
    void tick() override;
    void consoleLine(const std::string& utf8Line) override;
    void stepAside() override;
    void comeBack() override;
    void playerFailed(const std::string& utf8Line) override;
    bool finish() override;

private:
    const host::Vga& vga_;
    host::ScreenPainter painter_;
    host::InputDecoder decoder_;
    bool screensShown_ = false;
    std::chrono::steady_clock::time_point lastPresent_;
    std::chrono::steady_clock::time_point graceEnd_;

    void present();
    void readTyped(host::Keyboard& keyboard);
};

}  // namespace web
