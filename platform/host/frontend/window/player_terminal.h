// The terminal a player runs in inside the window: a pseudo-terminal of 80 x 25 cells whose
// output libvterm reads into a screen, drawn with the font plane and the colours of the
// adapter. Keys reach it as a terminal sends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/machine/vga.h"

struct VTerm;
struct VTermScreen;

namespace host {

class PlayerTerminal {
public:
    // Check opened() for the outcome; failure() says why not.
    PlayerTerminal();
    ~PlayerTerminal();
    PlayerTerminal(const PlayerTerminal&) = delete;
    PlayerTerminal& operator=(const PlayerTerminal&) = delete;

    bool opened() const { return slave_ >= 0; }
    const std::string& failure() const { return failure_; }
    // The side the player gets as its terminal, and the side we read and write.
    int playerSide() const { return slave_; }
    int ourSide() const { return master_; }

    // Reads what the player wrote so far into the screen.
    void readOutput();
    // Text of our own written into the screen, as if the player had written it.
    void show(const std::string& utf8Text);
    // The bytes of keys, written to the player.
    void send(const std::string& bytes);
    // Once the player has ended: the bytes typed that it did not read.
    std::string unreadInput();

    VTerm* terminal() { return vterm_; }
    // Whether the screen changed since the last picture.
    bool changed() const { return changed_; }
    // The screen as a 720 x 400 picture, 0xRRGGBB row after row.
    std::vector<uint32_t> picture(const Vga& vga);

    // Called by libvterm.
    void noteChange() { changed_ = true; }
    void noteCursor(int row, int column, bool visible);

private:
    int master_ = -1;
    int slave_ = -1;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string failure_;
    bool changed_ = true;
    int cursorRow_ = 0, cursorColumn_ = 0;
    bool cursorVisible_ = true;
};

}  // namespace host
