// Keys already held down when the window gains the focus (the Enter that started it, an Esc
// held from the window before) are not typed into it: each is passed over until it is let
// go. A key pressed from then on counts, also while another is still held.
#pragma once

#include <X11/Xlib.h>

#include <bitset>

namespace host {

// Only the focus counts: a key held before it may be let go while another window has the
// keys, and so never be seen let go here.
class HeldKeys {
public:
    // A raw event of the display, seen before the key events SDL makes of it.
    void displayEvent(const XEvent& event);
    // Whether the key events made of the last raw key event are to be passed over.
    bool passOver() const { return passOver_; }

private:
    void takeHeld(Display* display);
    std::bitset<256> held_;
    bool passOver_ = false;
};

}  // namespace host
