/*
 * Decodes terminal input one byte at a time, holding an unfinished escape sequence or UTF-8
 * character in sequence_ between calls. While that is empty, a byte either becomes a key at once
 * or starts a sequence. The finish functions turn a complete sequence into entries in codes. An
 * Esc key looks like the start of a sequence, so the caller has to call timeOut() once nothing
 * more follows.
 */
#include "platform/host/frontend/terminal/input_decoder.h"

#include "platform/host/services/keyboard.h"
#include "platform/host/text/cp437.h"

namespace host {

namespace {

constexpr uint8_t escape = 0x1B;

// Gives 0 for ASCII, continuation bytes and 0xF8 upwards, so a result other than 0 also means that
// the byte starts a character.
unsigned utf8Length(uint8_t lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// "ESC [ n ~" keys.
uint8_t scanCodeOfNumber(int number) {
    switch (number) {
        case 1:
        case 7: return scanCode::home;
        case 2: return scanCode::insert;
        case 3: return scanCode::del;
        case 4:
        case 8: return scanCode::end;
        case 5: return scanCode::pageUp;
        case 6: return scanCode::pageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        // Number 16 is skipped in this numbering, hence the two offsets: 15 gives f1 + 4 and 17
        // gives f1 + 5. Both rely on consecutive scan codes.
        case 15: return static_cast<uint8_t>(scanCode::f1 + number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return static_cast<uint8_t>(scanCode::f1 + number - 12);
        default: return 0;
    }
}

// The final letter of "ESC [ x" or "ESC O x".
uint8_t scanCodeOfLetter(char letter) {
    switch (letter) {
        case 'A': return scanCode::up;
        case 'B': return scanCode::down;
        case 'C': return scanCode::right;
        case 'D': return scanCode::left;
        case 'H': return scanCode::home;
        case 'F': return scanCode::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return static_cast<uint8_t>(scanCode::f1 + (letter - 'P'));
        default: return 0;
    }
}

// Digits and ';' lie below this range, so parameters do not end a sequence.
bool isFinal(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void InputDecoder::feed(uint8_t byte) {
    if (sequence_.empty()) {
        if (byte == escape || utf8Length(byte) != 0) {
            sequence_ += static_cast<char>(byte);
            return;
        }
        if (byte == 0x03) breakRequested = true;
        // Ctrl-@ (NUL) is a two-code key on the PC too: 0 and scan code 3.
        else if (byte == 0x00)
            codes.insert(codes.end(), {0, 3});
        else if (byte == 0x7F || byte == 0x08)
            codes.push_back(8);
        else if (byte == 0x0D || byte == 0x0A)
            codes.push_back(13);
        else if (byte < 0x80)
            codes.push_back(byte);
        // A stray continuation byte is dropped.
        return;
    }

    if (static_cast<uint8_t>(sequence_[0]) != escape) {
        // The character was cut short: it is dropped and the new byte decoded afresh. C3 41 gives
        // just "A". Clearing has to come first, or feed() would land here again.
        if ((byte & 0xC0) != 0x80) {
            sequence_.clear();
            feed(byte);
            return;
        }
        sequence_ += static_cast<char>(byte);
        finishUtf8();
        return;
    }

    // Inside an escape sequence.
    if (sequence_.size() == 1) {
        if (byte == '[' || byte == 'O') {
            sequence_ += static_cast<char>(byte);
            return;
        }
        // Esc followed by something else: the Esc key, then that byte.
        sequence_.clear();
        codes.push_back(27);
        feed(byte);
        return;
    }
    // The second '[' is itself in the final range, so without the early return F1-F5 would end
    // here, one letter short.
    sequence_ += static_cast<char>(byte);
    // The Linux console's "ESC [ [ A" to "ESC [ [ E" for F1-F5.
    if (sequence_ == "\x1B[[") return;
    // Bounds what a sequence without a final byte can collect.
    if (sequence_.size() > 16) {
        sequence_.clear();
        return;
    }
    if (isFinal(static_cast<char>(byte))) finishEscape();
}

void InputDecoder::finishUtf8() {
    const unsigned length = utf8Length(static_cast<uint8_t>(sequence_[0]));
    if (sequence_.size() < length) return;
    // The mask keeps the lead byte's payload bits, and each later byte adds six. For C3 A9: 0xC3 &
    // 0x1F is 3, then 3 << 6 | 0x29 is 0xE9.
    char32_t c = static_cast<uint8_t>(sequence_[0]) & (0x7F >> length);
    for (unsigned i = 1; i < length; ++i) c = (c << 6) | (static_cast<uint8_t>(sequence_[i]) & 0x3F);
    sequence_.clear();
    uint8_t code = 0;
    if (cp437OfUnicode(c, code)) codes.push_back(code);
}

void InputDecoder::finishEscape() {
    const std::string sequence = sequence_;
    sequence_.clear();
    const char final = sequence.back();
    uint8_t scan = 0;
    // Tested before the plain letters, since "ESC [ [ A" is F1 while "ESC [ A" is the up key.
    if (sequence.size() == 4 && sequence[2] == '[') {
        if (final >= 'A' && final <= 'E') scan = static_cast<uint8_t>(scanCode::f1 + (final - 'A'));
    } else if (final == '~') {
        // "ESC [ n ~" or "ESC [ n ; m ~": the modifiers do not count.
        int number = 0;
        // Stops at the ';', so "ESC [ 15 ; 5 ~" reads as 15. The limit keeps a long run of digits
        // from overflowing the int.
        for (size_t i = 2; i < sequence.size() && sequence[i] >= '0' && sequence[i] <= '9'; ++i)
            if (number < 1000) number = number * 10 + (sequence[i] - '0');
        scan = scanCodeOfNumber(number);
    } else {
        scan = scanCodeOfLetter(final);
    }
    if (scan != 0) {
        codes.push_back(0);
        codes.push_back(scan);
    }
}

void InputDecoder::timeOut() {
    if (sequence_.empty()) return;
    // Any longer unfinished sequence, or part of a UTF-8 character, is dropped without a key.
    if (sequence_ == "\x1B") codes.push_back(27);
    sequence_.clear();
}

}  // namespace host
