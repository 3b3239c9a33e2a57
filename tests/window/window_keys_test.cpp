/*
 * Builds SDL key events by hand, without opening a window, and passes them with their text through
 * host::KeyEncoding into the encoder of a host::SystemKeys. moveInto then carries what was encoded
 * into a host::Keyboard, where the tests read it as the PC's codes, so it has to come before any
 * check. The last test is separate and keeps a window size in a file below a temporary folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/frontend/window/key_encoding.h"
#include "platform/host/frontend/window/window_size_file.h"
#include "tests/support/temp_folder.h"

namespace {

// Fields not set here stay zero, so a test's outcome rests on the key symbol and the modifiers
// alone.
SDL_KeyboardEvent keyEvent(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_KeyboardEvent event = {};
    event.type = SDL_KEYDOWN;
    event.keysym.sym = key;
    event.keysym.mod = modifiers;
    return event;
}

// Empties the keyboard as it reads, so a second call gives only what was moved in since.
std::vector<uint8_t> codesOf(host::Keyboard& keyboard) {
    std::vector<uint8_t> codes;
    while (keyboard.waiting()) codes.push_back(keyboard.take());
    return codes;
}

// The window's keys reach the system as the terminal's would: through libvterm's encoding
// and the terminal's decoder.
TEST(WindowKeys, AsTheTerminalGivesThem) {
    const struct {
        const char* what;
        SDL_Keycode key;
        Uint16 modifiers;
        const char* text;  // the text SDL gives after the key, "" for none
        // A key without a character gives 0 and then its own number, as Up gives 0, 72; both count
        // as separate codes here.
        std::vector<uint8_t> codes;
        bool breakRequested;
    } cases[] = {
        {"Esc", SDLK_ESCAPE, KMOD_NONE, "", {27}, false},
        {"Enter", SDLK_RETURN, KMOD_NONE, "", {13}, false},
        {"Enter of the keypad", SDLK_KP_ENTER, KMOD_NONE, "", {13}, false},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "", {8}, false},
        {"Tab", SDLK_TAB, KMOD_NONE, "", {9}, false},
        {"Up", SDLK_UP, KMOD_NONE, "", {0, 72}, false},
        {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, "", {0, 81}, false},
        {"Home", SDLK_HOME, KMOD_NONE, "", {0, 71}, false},
        {"the keypad's 8 without Num Lock", SDLK_KP_8, KMOD_NONE, "", {0, 72}, false},
        {"the keypad's 3 without Num Lock", SDLK_KP_3, KMOD_NONE, "", {0, 81}, false},
        {"the keypad's 8 with Num Lock", SDLK_KP_8, KMOD_NUM, "8", {'8'}, false},
        {"F1", SDLK_F1, KMOD_NONE, "", {0, 59}, false},
        {"F10", SDLK_F10, KMOD_NONE, "", {0, 68}, false},
        {"a letter", SDLK_a, KMOD_NONE, "a", {'a'}, false},
        {"a capital", SDLK_a, KMOD_LSHIFT, "A", {'A'}, false},
        {"an accented letter, in code page 437", SDLK_e, KMOD_NONE, "\xc3\xa9", {0x82}, false},
        {"Alt+X, its text passed over", SDLK_x, KMOD_LALT, "x", {0, 45}, false},
        {"Alt+1", SDLK_1, KMOD_LALT, "1", {0, 120}, false},
        {"AltGr's character is its text", SDLK_q, KMOD_RALT, "@", {'@'}, false},
        {"Ctrl-C is Ctrl-Break", SDLK_c, KMOD_LCTRL, "", {}, true},
        {"Ctrl-Break", SDLK_PAUSE, KMOD_RCTRL, "", {}, true},
    };
    for (const auto& c : cases) {
        // New objects for each row, so that a held Alt or a break request cannot carry over into
        // the next one.
        host::SystemKeys systemKeys;
        host::KeyEncoding encoding;
        host::Keyboard keyboard;
        encoding.keyDown(systemKeys.encoder(), keyEvent(c.key, c.modifiers));
        // The text follows while the key is still down: for Alt+X the "x" arrives here and must
        // add nothing to 0, 45.
        if (*c.text != 0) encoding.text(systemKeys.encoder(), c.text);
        encoding.keyUp();
        systemKeys.moveInto(keyboard);
        EXPECT_EQ(codesOf(keyboard), c.codes) << c.what;
        EXPECT_EQ(keyboard.breakRequested(), c.breakRequested) << c.what;
    }
}

// A letter typed right after an Alt key is let go is a letter.
TEST(WindowKeys, TextAfterAnAltKeyCounts) {
    host::SystemKeys systemKeys;
    host::KeyEncoding encoding;
    host::Keyboard keyboard;
    encoding.keyDown(systemKeys.encoder(), keyEvent(SDLK_x, KMOD_LALT));
    encoding.text(systemKeys.encoder(), "x");
    // The release falls between the two keys, so the first text is to be dropped and the second
    // kept.
    encoding.keyUp();
    encoding.keyDown(systemKeys.encoder(), keyEvent(SDLK_y));
    encoding.text(systemKeys.encoder(), "y");
    systemKeys.moveInto(keyboard);
    EXPECT_EQ(codesOf(keyboard), (std::vector<uint8_t>{0, 45, 'y'}));
}

// The bytes a player left unread come back as the PC's codes, two Escs as two.
TEST(WindowKeys, BytesLeftByThePlayer) {
    host::SystemKeys systemKeys;
    host::Keyboard keyboard;
    systemKeys.moveInto(keyboard, "\x1b");
    // A separate call, so the Esc before it must already stand as 27 and not join these bytes,
    // which give 0, 72.
    systemKeys.moveInto(keyboard, "\x1b[A");
    EXPECT_EQ(codesOf(keyboard), (std::vector<uint8_t>{27, 0, 72}));
}

TEST(WindowSizeFile, KeptAndReadBack) {
    testing_support::TempFolder folder;
    // Neither folder above the file exists yet, so the write has to make them for the later read
    // to succeed.
    const std::string path = folder.path().string() + "/config/quorvista/window-size";
    int width = 0, height = 0;
    EXPECT_FALSE(host::readWindowSize(path, width, height));
    host::writeWindowSize(path, 1500, 850);
    ASSERT_TRUE(host::readWindowSize(path, width, height));
    EXPECT_EQ(width, 1500);
    EXPECT_EQ(height, 850);
    // The last two hold two proper numbers and are refused for their size alone.
    for (const char* bad : {"", "1500", "wide 850", "10 10", "100000 850"}) {
        folder.write("bad", bad);
        // The 7 shows whether a refused read touched the width: "1500" starts with a usable
        // number, yet the width must still be 7 afterwards.
        width = height = 7;
        EXPECT_FALSE(host::readWindowSize(folder.path().string() + "/bad", width, height)) << bad;
        EXPECT_EQ(width, 7) << bad;
    }
}

}  // namespace
