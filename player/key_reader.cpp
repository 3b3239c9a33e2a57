#include "player/key_reader.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace player {

namespace {

// A terminal writes a key's sequence at once; its bytes may come apart over a network,
// but never as far apart as a person types two keys.
constexpr int sequenceGapMilliseconds = 25;

bool waitForInput(int milliseconds) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, milliseconds) > 0;
}

int bytesWaiting() {
    int count = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace

bool KeyReader::readByte(uint8_t& byte) {
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) open_ = false;  // no more keys will come
    return got == 1;
}

std::vector<uint8_t> KeyReader::next(int milliseconds) {
    if (!open_) {
        poll(nullptr, 0, milliseconds);
        return {};
    }
    uint8_t byte = 0;
    if (!waitForInput(milliseconds) || !readByte(byte)) return {};
    decoder_.feed(byte);
    // One byte at a time, and no further than the key: a second Esc typed with the first
    // stays waiting for whoever reads next (random play ends on an Esc found waiting after
    // a module). An escape sequence has at least two bytes after its Esc, so an Esc with
    // fewer behind it is the key itself.
    bool lastWasEscape = byte == 0x1B;
    while (decoder_.pending()) {
        if (lastWasEscape && bytesWaiting() == 0) waitForInput(sequenceGapMilliseconds);
        const bool more = lastWasEscape ? bytesWaiting() >= 2 : waitForInput(sequenceGapMilliseconds);
        if (!more || !readByte(byte)) {
            decoder_.timeOut();
            break;
        }
        decoder_.feed(byte);
        lastWasEscape = false;
    }
    std::vector<uint8_t> codes;
    codes.swap(decoder_.codes);
    return codes;
}

}  // namespace player
