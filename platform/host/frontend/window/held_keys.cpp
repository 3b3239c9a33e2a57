/*
 * Takes the keys down at FocusIn from the server's key bitmap, then marks presses, repeats and
 * releases of those keys as passed over until each is let go.
 */
#include "platform/host/frontend/window/held_keys.h"

namespace host {

void HeldKeys::takeHeld(Display* display) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    held_.reset();
    for (unsigned code = 0; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8))) held_.set(code);
}

void HeldKeys::displayEvent(const XEvent& event) {
    if (event.type == FocusIn) {
        takeHeld(event.xfocus.display);
        passOver_ = false;
    } else if (event.type == KeyPress) {
        passOver_ = held_.test(event.xkey.keycode & 0xFF);
    } else if (event.type == KeyRelease) {
        // Tested before the reset, so that the release itself is still passed over.
        passOver_ = held_.test(event.xkey.keycode & 0xFF);
        held_.reset(event.xkey.keycode & 0xFF);
    }
}

}  // namespace host
