/*
 * Joins a pseudo-terminal to a libvterm screen. readOutput() feeds the player's bytes to libvterm,
 * whose callbacks note damage and the cursor; picture() later draws the cells and clears the
 * change mark. The other way, encoded keys and libvterm's own replies to the player's queries both
 * leave through onOutput() and send(). Once the player has ended, unreadInput() takes back what it
 * left in the queue.
 */
#include "platform/host/frontend/window/player_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>

#include "platform/host/machine/vga_picture.h"
#include "terminal/cp437.h"

namespace host {

namespace {

constexpr int rows = 25, columns = 80;

int onDamage(VTermRect, void* user) {
    static_cast<PlayerTerminal*>(user)->noteChange();
    return 1;
}

int onMoveCursor(VTermPos position, VTermPos, int visible, void* user) {
    static_cast<PlayerTerminal*>(user)->noteCursor(position.row, position.col, visible != 0);
    return 1;
}

void onOutput(const char* bytes, size_t length, void* user) {
    static_cast<PlayerTerminal*>(user)->send(std::string(bytes, length));
}

// With no callback for moved areas, libvterm reports a scroll as damage, so onDamage() hears of it
// too.
const VTermScreenCallbacks screenCallbacks = {onDamage, nullptr, onMoveCursor, nullptr,
                                              nullptr,  nullptr, nullptr,      nullptr};

// The terminal's colours 0-15 count red as 1 and blue as 4, the PC's the other way round.
unsigned pcColourOfTerminalColour(unsigned index) { return (index & 0x0A) | (index & 1) << 2 | (index & 4) >> 2; }

uint32_t rgbOf(VTermScreen* screen, VTermColor colour, const Vga& vga, unsigned defaultColour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return rgbOfTextColour(vga, defaultColour);
    // The first sixteen colours follow the adapter's palette; the rest are converted by libvterm.
    // Terminal colour 9, bright red, keeps its 8 and has its 1 moved to 4, which gives the PC's
    // 12.
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16)
        return rgbOfTextColour(vga, pcColourOfTerminalColour(colour.indexed.idx));
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return static_cast<uint32_t>(colour.rgb.red) << 16 | static_cast<uint32_t>(colour.rgb.green) << 8 | colour.rgb.blue;
}

void setNonBlocking(int descriptor) { fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK); }

}  // namespace

PlayerTerminal::PlayerTerminal() {
    // O_NOCTTY keeps the terminal from becoming this process's own controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs it executes.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[64] = {};
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
        failure_ = std::string("no pseudo-terminal for the player: ") + std::strerror(errno);
        return;
    }
    const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        failure_ = std::string("no pseudo-terminal for the player: ") + name + ": " + std::strerror(errno);
        return;
    }
    // The pixel size makes each cell 9 x 16: 720 / 80 and 400 / 25.
    const winsize size = {rows, columns, 720, 400};
    ioctl(master_, TIOCSWINSZ, &size);
    // readOutput() reads until nothing is left, and would block there without this.
    setNonBlocking(master_);
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, onOutput, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // Bold in one of the eight colours is its bright counterpart, as on the PC.
    vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), 1);
    // Stored last, since opened() goes by it: it turns true only when the screen is ready as well.
    slave_ = slave;
}

// Each part is tested by itself, because a failed constructor may leave just the master open.
PlayerTerminal::~PlayerTerminal() {
    if (vterm_ != nullptr) vterm_free(vterm_);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

void PlayerTerminal::readOutput() {
    char bytes[4096];
    for (;;) {
        const ssize_t got = read(master_, bytes, sizeof bytes);
        if (got <= 0) break;
        vterm_input_write(vterm_, bytes, static_cast<size_t>(got));
    }
}

void PlayerTerminal::show(const std::string& utf8Text) { vterm_input_write(vterm_, utf8Text.data(), utf8Text.size()); }

void PlayerTerminal::send(const std::string& bytes) {
    // A player that reads no keys fills the terminal's queue: what does not fit is dropped.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(master_, bytes.data() + done, bytes.size() - done);
        // An interrupted write is tried again; a full queue gives EAGAIN and ends the sending,
        // even halfway through the bytes.
        if (put <= 0 && errno != EINTR) return;
        if (put > 0) done += static_cast<size_t>(put);
    }
}

std::string PlayerTerminal::unreadInput() {
    // What a line-reading player held back is let through as it stands.
    termios modes = {};
    // In line mode a read gives nothing until the line is complete, so raw mode has to come before
    // the reading. TCSANOW keeps the input already queued.
    if (tcgetattr(slave_, &modes) == 0) {
        cfmakeraw(&modes);
        modes.c_cc[VMIN] = 0;
        modes.c_cc[VTIME] = 0;
        tcsetattr(slave_, TCSANOW, &modes);
    }
    // This flag belongs to the open terminal, which a player that inherited it shares, so it is
    // set only after the player's end.
    setNonBlocking(slave_);
    std::string unread;
    char bytes[256];
    for (;;) {
        const ssize_t got = read(slave_, bytes, sizeof bytes);
        if (got <= 0) break;
        unread.append(bytes, static_cast<size_t>(got));
    }
    return unread;
}

void PlayerTerminal::noteCursor(int row, int column, bool visible) {
    cursorRow_ = row;
    cursorColumn_ = column;
    cursorVisible_ = visible;
    // A cursor that moves over unchanged text damages no cell, yet the picture differs.
    changed_ = true;
}

std::vector<uint32_t> PlayerTerminal::picture(const Vga& vga) {
    changed_ = false;
    std::vector<uint32_t> pixels(pictureWidth * pictureHeight);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            VTermScreenCell cell = {};
            vterm_screen_get_cell(screen_, {row, column}, &cell);
            // A character the code page lacks is shown as a question mark, the second
            // half of a wide one as a blank.
            uint8_t glyph = ' ';
            if (cell.chars[0] != 0 && !cp437OfUnicode(cell.chars[0], glyph)) glyph = '?';
            if (cell.width == 0) glyph = ' ';
            // libvterm brightens bold only for the eight indexed colours, so bold text in the
            // default colour gets its 15 here.
            uint32_t foreground = rgbOf(screen_, cell.fg, vga, cell.attrs.bold ? 15 : 7),
                     background = rgbOf(screen_, cell.bg, vga, 0);
            // Swapped once both are RGB, so default text in reverse comes out as colour 0 on
            // colour 7.
            if (cell.attrs.reverse) std::swap(foreground, background);
            const bool cursor = cursorVisible_ && row == cursorRow_ && column == cursorColumn_;
            // Cells are counted row by row: row 2, column 5 is cell 165.
            drawCell(vga, static_cast<unsigned>(row * columns + column), glyph, foreground, background, cursor, pixels);
        }
    }
    return pixels;
}

}  // namespace host
