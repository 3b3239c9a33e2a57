/*
 * Paints the PC's text screen into the page's terminal and turns the bytes typed there into key
 * presses. Painting goes one way, from the VGA state through the painter to the page bridge;
 * typing comes back from the bridge through the decoder to the keyboard. A player run is bracketed
 * by stepAside and comeBack, after which the next paint starts from a cleared terminal.
 */
#include "platform/web/page_front_end.h"

#include "platform/web/page_bridge.h"
#include "terminal/cp437_text.h"

namespace web {

namespace {

constexpr auto frameInterval = std::chrono::milliseconds(16);
// xterm.js sends what a key gives in one piece, so the rest of a key never comes later.
constexpr int noEscapeDelay = 0;
constexpr char hideCursor[] = "\x1B[?25l";
constexpr char clearScreen[] = "\x1B[0m\x1B[H\x1B[2J";

// Never negative, since waitForTyping takes a negative time as no limit; a rest under one
// millisecond becomes 0.
int millisecondsUntil(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PageFrontEnd::PageFrontEnd(const host::Vga& vga)
    : vga_(vga), painter_(host::ColourDepth::trueColour), decoder_(noEscapeDelay) {}

void PageFrontEnd::present() {
    std::string bytes;
    if (!screensShown_) {
        bytes = std::string(clearScreen) + hideCursor;
        screensShown_ = true;
    }
    bytes += painter_.paint(vga_);
    sendToTerminal(bytes);
    lastPresent_ = std::chrono::steady_clock::now();
}

void PageFrontEnd::readTyped(host::Keyboard& keyboard) {
    if (takeBreak()) keyboard.requestBreak();
    // Each key is decoded to its end before the next is fed: a lone Esc stays pending, and without
    // the timeOut it would join the following key's bytes.
    for (std::string key; takeKey(key);) {
        for (const char byte : key) decoder_.feed(static_cast<uint8_t>(byte));
        if (decoder_.pending()) decoder_.timeOut();
    }
    for (const uint8_t code : decoder_.codes) keyboard.press(code);
    decoder_.codes.clear();
    if (decoder_.breakRequested) keyboard.requestBreak();
    decoder_.breakRequested = false;
}

void PageFrontEnd::collectKeys(host::Keyboard& keyboard, bool wait) {
    present();
    readTyped(keyboard);
    // Right after a player, a person's next key is given the time to come.
    if (!wait && !keyboard.waiting() && millisecondsUntil(graceEnd_) > 0) {
        waitForTyping(millisecondsUntil(graceEnd_));
        readTyped(keyboard);
    }
    // The grace holds for one call only; the clock's epoch counts as long past.
    graceEnd_ = {};
    // A wake need not bring a key, as some bytes may decode to no code, so the wait is repeated
    // until a key or a break is there.
    while (wait && !keyboard.waiting() && !keyboard.breakRequested()) {
        waitForTyping(-1);
        readTyped(keyboard);
    }
}

void PageFrontEnd::tick() {
    if (std::chrono::steady_clock::now() - lastPresent_ >= frameInterval) present();
}

void PageFrontEnd::consoleLine(const std::string& utf8Line) { sendToTerminal(host::printableUtf8(utf8Line) + "\r\n"); }

void PageFrontEnd::stepAside() { present(); }

void PageFrontEnd::comeBack() {
    // The painter's memory and the terminal are reset together: after the clear, cells it believed
    // already drawn would stay blank.
    painter_.forget();
    screensShown_ = false;
    graceEnd_ = std::chrono::steady_clock::now() + host::graceAfterPlayer;
}

void PageFrontEnd::playerFailed(const std::string& utf8Line) {
    sendToTerminal(std::string(clearScreen) + host::printableUtf8(utf8Line) + "\r\n");
    // Two seconds to read the line, less if a key is typed; that key stays queued for the next
    // readTyped.
    waitForTyping(2000);
}

bool PageFrontEnd::finish() {
    present();
    return true;
}

}  // namespace web
