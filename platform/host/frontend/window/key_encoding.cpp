/*
 * Splits typing between two SDL events: keyDown() encodes the special keys and the characters with
 * Ctrl or Alt, and text() the plain characters. A flag set by keyDown() keeps text() from sending
 * an Alt character twice. The system's keys then make a round trip: the encoder's callback
 * collects their bytes, and moveInto() decodes them, so nothing reaches the keyboard until it is
 * called.
 */
#include "platform/host/frontend/window/key_encoding.h"

#include <vterm.h>

namespace host {

namespace {

VTermModifier modifiersOf(Uint16 mod) {
    int modifiers = VTERM_MOD_NONE;
    if (mod & KMOD_SHIFT) modifiers |= VTERM_MOD_SHIFT;
    if (mod & KMOD_CTRL) modifiers |= VTERM_MOD_CTRL;
    // The right Alt is AltGr on many layouts: its characters come as text.
    if (mod & KMOD_LALT) modifiers |= VTERM_MOD_ALT;
    return static_cast<VTermModifier>(modifiers);
}

// Without Num Lock the keypad's digits are the cursor and page keys, as on the PC.
SDL_Keycode withoutNumLock(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_8: return SDLK_UP;
        case SDLK_KP_2: return SDLK_DOWN;
        case SDLK_KP_4: return SDLK_LEFT;
        case SDLK_KP_6: return SDLK_RIGHT;
        case SDLK_KP_7: return SDLK_HOME;
        case SDLK_KP_1: return SDLK_END;
        case SDLK_KP_9: return SDLK_PAGEUP;
        case SDLK_KP_3: return SDLK_PAGEDOWN;
        case SDLK_KP_0: return SDLK_INSERT;
        case SDLK_KP_PERIOD: return SDLK_DELETE;
        default: return key;
    }
}

VTermKey vtermKeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VTERM_KEY_ENTER;
        case SDLK_TAB: return VTERM_KEY_TAB;
        case SDLK_BACKSPACE: return VTERM_KEY_BACKSPACE;
        case SDLK_ESCAPE: return VTERM_KEY_ESCAPE;
        case SDLK_UP: return VTERM_KEY_UP;
        case SDLK_DOWN: return VTERM_KEY_DOWN;
        case SDLK_LEFT: return VTERM_KEY_LEFT;
        case SDLK_RIGHT: return VTERM_KEY_RIGHT;
        case SDLK_INSERT: return VTERM_KEY_INS;
        case SDLK_DELETE: return VTERM_KEY_DEL;
        case SDLK_HOME: return VTERM_KEY_HOME;
        case SDLK_END: return VTERM_KEY_END;
        case SDLK_PAGEUP: return VTERM_KEY_PAGEUP;
        case SDLK_PAGEDOWN: return VTERM_KEY_PAGEDOWN;
        default:
            // SDL numbers F1 to F12 in a row: F5 is SDLK_F1 + 4, which gives function key 5.
            if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<VTermKey>(VTERM_KEY_FUNCTION(1 + key - SDLK_F1));
            return VTERM_KEY_NONE;
    }
}

void onEncoded(const char* bytes, size_t length, void* user) { static_cast<SystemKeys*>(user)->collect(bytes, length); }

}  // namespace

void KeyEncoding::keyDown(VTerm* terminal, const SDL_KeyboardEvent& event) {
    // With Num Lock on, a keypad digit keeps its own code. That is no special key and lies above
    // 7Eh, so keyDown() sends nothing and the digit comes through text().
    const SDL_Keycode key = event.keysym.mod & KMOD_NUM ? event.keysym.sym : withoutNumLock(event.keysym.sym);
    const VTermModifier modifiers = modifiersOf(event.keysym.mod);
    altKeyDown_ = false;
    // Ctrl-Break is Ctrl-C, as in a terminal.
    if (key == SDLK_PAUSE && (modifiers & VTERM_MOD_CTRL)) return vterm_keyboard_unichar(terminal, 'c', VTERM_MOD_CTRL);
    if (const VTermKey special = vtermKeyOf(key); special != VTERM_KEY_NONE)
        return vterm_keyboard_key(terminal, special, modifiers);
    // A character with Ctrl or Alt comes as no text (Ctrl), or as text to be passed over (Alt).
    if (key < 0x20 || key >= 0x7F || !(modifiers & (VTERM_MOD_CTRL | VTERM_MOD_ALT))) return;
    // SDL's key code is the unshifted character, so Shift is left out: Ctrl-Shift-C goes out as
    // Ctrl-C.
    vterm_keyboard_unichar(terminal, static_cast<uint32_t>(key),
                           static_cast<VTermModifier>(modifiers & ~VTERM_MOD_SHIFT));
    altKeyDown_ = (modifiers & VTERM_MOD_ALT) != 0;
}

void KeyEncoding::text(VTerm* terminal, const char* utf8) {
    if (altKeyDown_) return;
    // One code point after another, as the library takes them.
    const unsigned char* at = reinterpret_cast<const unsigned char*>(utf8);
    while (*at != 0) {
        const int length = *at < 0x80 ? 1 : *at < 0xE0 ? 2 : *at < 0xF0 ? 3 : 4;
        // The shift leaves just the lead byte's own bits. For C3h A9h the length is 2, the mask
        // 1Fh and the start 3; the next byte adds 29h, which makes E9h.
        uint32_t point = length == 1 ? *at : *at & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            // A broken sequence ends the text here. The closing zero fails this test too, so a
            // sequence cut short is not read past its end.
            if ((at[i] & 0xC0) != 0x80) return;
            point = point << 6 | (at[i] & 0x3F);
        }
        vterm_keyboard_unichar(terminal, point, VTERM_MOD_NONE);
        at += length;
    }
}

SystemKeys::SystemKeys() : encoder_(vterm_new(25, 80)) {
    vterm_set_utf8(encoder_, 1);
    vterm_output_set_callback(encoder_, onEncoded, this);
    // The keyboard calls look up modes in this state, so it has to exist before the first key.
    vterm_obtain_state(encoder_);
}

SystemKeys::~SystemKeys() { vterm_free(encoder_); }

void SystemKeys::moveInto(Keyboard& keyboard, const std::string& moreBytes) {
    bytes_ += moreBytes;
    for (char byte : bytes_) decoder_.feed(static_cast<uint8_t>(byte));
    bytes_.clear();
    // No more bytes belong to these keys, so what the decoder still holds, such as a lone Esc, is
    // settled now and not joined to the next key.
    if (decoder_.pending()) decoder_.timeOut();
    for (uint8_t code : decoder_.codes) keyboard.press(code);
    decoder_.codes.clear();
    if (decoder_.breakRequested) keyboard.requestBreak();
    decoder_.breakRequested = false;
}

}  // namespace host
