// The window's keys sent as a terminal sends them (libvterm's encoding, in the modes the
// program behind it asked for), so that the player in the window and the system read them
// as they read a terminal's: the Alt keys, the function keys and Ctrl-C alike.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/host/services/keyboard.h"
#include "terminal/input_decoder.h"

struct VTerm;

namespace host {

class KeyEncoding {
public:
    // A key pressed, into the terminal's encoder (whose output goes where its owner sends it).
    void keyDown(VTerm* terminal, const SDL_KeyboardEvent& event);
    // A character typed, unless it was the one of an Alt key already sent.
    void text(VTerm* terminal, const char* utf8);
    void keyUp() { altKeyDown_ = false; }

private:
    bool altKeyDown_ = false;
};

// The system's keys: the bytes a terminal sends, read by the terminal's decoder into the
// PC's codes.
class SystemKeys {
public:
    SystemKeys();
    ~SystemKeys();
    SystemKeys(const SystemKeys&) = delete;
    SystemKeys& operator=(const SystemKeys&) = delete;

    VTerm* encoder() { return encoder_; }
    // What the encoder sent, and any bytes of the terminal's given, as the PC's codes.
    void moveInto(Keyboard& keyboard, const std::string& moreBytes = "");
    void collect(const char* bytes, size_t length) { bytes_.append(bytes, length); }

private:
    VTerm* encoder_;
    std::string bytes_;
    // A key's bytes come at once: no escape delay is waited for.
    InputDecoder decoder_{0};
};

}  // namespace host
