#include "terminal/input_decoder.h"

#include <cstdlib>

#include "terminal/cp437.h"
#include "terminal/scan_codes.h"

namespace host {

namespace {

constexpr uint8_t escape = 0x1B;
constexpr int defaultEscapeDelay = 25;
constexpr int longestEscapeDelay = 5000;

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

bool isFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// "ESC [ row ; column R", a terminal's report of where its cursor is.
bool isCursorReport(const std::string& sequence) {
    if (sequence.size() < 6 || sequence[1] != '[' || sequence.back() != 'R') return false;
    const size_t separator = sequence.find(';');
    if (separator == std::string::npos || separator == 2 || separator + 2 == sequence.size()) return false;
    for (size_t i = 2; i + 1 < sequence.size(); ++i)
        if (i != separator && (sequence[i] < '0' || sequence[i] > '9')) return false;
    return true;
}

// The scan code the PC gives with 0 for Alt and this key; 0 where it has none.
uint8_t altScanCode(uint8_t byte) {
    static const char rows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t firstScan[] = {16, 30, 44};
    const char lower = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : static_cast<char>(byte);
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned i = 0; rows[row][i] != 0; ++i)
            if (rows[row][i] == lower) return static_cast<uint8_t>(firstScan[row] + i);
    if (byte >= '1' && byte <= '9') return static_cast<uint8_t>(120 + (byte - '1'));
    if (byte == '0') return 129;
    if (byte == '-') return 130;
    if (byte == '=') return 131;
    return 0;
}

}  // namespace

int InputDecoder::escapeDelayOfEnvironment() {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == 0) return defaultEscapeDelay;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != 0 || value < 0 || value > longestEscapeDelay) return defaultEscapeDelay;
    return static_cast<int>(value);
}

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
        // Enter (CR) is 13 and Ctrl-J (LF) 10, as they come.
        else if (byte < 0x80)
            codes.push_back(byte);
        // A stray continuation byte is dropped.
        return;
    }

    if (static_cast<uint8_t>(sequence_[0]) != escape) {
        if ((byte & 0xC0) != 0x80) {
            sequence_.clear();
            altCharacter_ = false;
            feed(byte);
            return;
        }
        sequence_ += static_cast<char>(byte);
        finishUtf8();
        return;
    }

    // Inside an escape sequence.
    if (sequence_.size() == 1) {
        afterEscape(byte);
        return;
    }
    sequence_ += static_cast<char>(byte);
    // The Linux console's "ESC [ [ A" to "ESC [ [ E" for F1-F5.
    if (sequence_ == "\x1B[[") return;
    if (sequence_.size() > 16) {
        sequence_.clear();
        return;
    }
    if (isFinal(static_cast<char>(byte))) finishEscape();
}

// What follows an Esc within the escape delay: the rest of a key's sequence, another Esc,
// or the key typed with Alt (a terminal sends Alt+x as Esc and x).
void InputDecoder::afterEscape(uint8_t byte) {
    if (byte == '[' || byte == 'O') {
        sequence_ += static_cast<char>(byte);
        return;
    }
    if (byte == escape) {
        codes.push_back(27);
        return;
    }
    sequence_.clear();
    if (const uint8_t scan = altScanCode(byte); scan != 0) {
        codes.push_back(0);
        codes.push_back(scan);
    } else if (utf8Length(byte) != 0) {
        // Alt with a letter of another alphabet: the PC has no code for it.
        sequence_ += static_cast<char>(byte);
        altCharacter_ = true;
    } else if (byte == 0x03) {
        breakRequested = true;
    }
    // Alt with a sign, Enter, Backspace or a control key: none of them has a code.
}

void InputDecoder::finishUtf8() {
    const unsigned length = utf8Length(static_cast<uint8_t>(sequence_[0]));
    if (sequence_.size() < length) return;
    char32_t c = static_cast<uint8_t>(sequence_[0]) & (0x7F >> length);
    for (unsigned i = 1; i < length; ++i) c = (c << 6) | (static_cast<uint8_t>(sequence_[i]) & 0x3F);
    sequence_.clear();
    uint8_t code = 0;
    if (!altCharacter_ && cp437OfUnicode(c, code)) codes.push_back(code);
    altCharacter_ = false;
}

void InputDecoder::finishEscape() {
    const std::string sequence = sequence_;
    sequence_.clear();
    if (lateCursorReport_ && isCursorReport(sequence)) {
        lateCursorReport_ = false;
        return;
    }
    const char final = sequence.back();
    uint8_t scan = 0;
    if (sequence.size() == 4 && sequence[2] == '[') {
        if (final >= 'A' && final <= 'E') scan = static_cast<uint8_t>(scanCode::f1 + (final - 'A'));
    } else if (final == '~') {
        // "ESC [ n ~" or "ESC [ n ; m ~": the modifiers do not count.
        int number = 0;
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
    if (sequence_ == "\x1B") {
        codes.push_back(27);
    } else if (sequence_ == "\x1BO") {
        codes.push_back(0);
        codes.push_back(altScanCode('o'));
    }
    sequence_.clear();
    altCharacter_ = false;
}

}  // namespace host
