/*
 * Turns the script into key codes in one pass, left to right, over its code page 437 bytes. Each
 * branch leaves the index on the last byte it used, and the loop steps past it. Codes are appended
 * to what the caller passed in, and after an error those read before it stay there.
 */
#include "platform/host/frontend/key_script.h"

#include "platform/host/services/keyboard.h"
#include "terminal/cp437_text.h"

namespace host {

namespace {

struct NamedKey {
    const char* name;
    uint8_t scanCode;
};

const NamedKey namedKeys[] = {
    {"Up", scanCode::up},       {"Down", scanCode::down},     {"Left", scanCode::left}, {"Right", scanCode::right},
    {"PgUp", scanCode::pageUp}, {"PgDn", scanCode::pageDown}, {"Home", scanCode::home}, {"End", scanCode::end},
};

bool scanCodeOf(const std::string& name, uint8_t& code) {
    for (const NamedKey& key : namedKeys) {
        if (name == key.name) {
            code = key.scanCode;
            return true;
        }
    }
    for (int number = 1; number <= 10; ++number) {
        // The whole rest of the name must equal the number, so F10 does not pass as F1, and F01 is
        // refused. The length is tested first because compare throws when its start lies beyond
        // the end, as it would for the empty name in {}.
        if (name.size() >= 2 && name[0] == 'F' && name.compare(1, std::string::npos, std::to_string(number)) == 0) {
            code = static_cast<uint8_t>(scanCode::f1 + number - 1);
            return true;
        }
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parseKeyScript(const std::string& script, std::vector<uint8_t>& codes, std::string& error) {
    const std::string text = cp437OfUtf8(script);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            const size_t close = text.find('}', i);
            uint8_t code = 0;
            if (close == std::string::npos || !scanCodeOf(text.substr(i + 1, close - i - 1), code)) {
                // The excerpt is cut in the code page 437 text, where one character is one byte.
                error = "unknown key name at \"" + utf8OfCp437(text.substr(i, 12)) + "\"";
                return false;
            }
            // The zero marks a two-code key, so {Up} adds two entries to the codes, while a plain
            // character adds one.
            codes.push_back(0);
            codes.push_back(code);
            i = close;
        } else if (c == '\\') {
            if (i + 1 >= text.size()) {
                error = "a \\ at the end of the keys";
                return false;
            }
            const char kind = text[++i];
            switch (kind) {
                case 'r': codes.push_back(13); break;
                case 'e': codes.push_back(27); break;
                case 'b': codes.push_back(8); break;
                case 't': codes.push_back(9); break;
                case '\\': codes.push_back('\\'); break;
                case '{': codes.push_back('{'); break;
                case 'x': {
                    // A missing digit counts as a bad one, so a script that ends inside the escape
                    // gets the same error. For \x4B, high is 4 and low is 11, which gives 75.
                    const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
                    const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
                    if (high < 0 || low < 0) {
                        error = "\\x wants two hexadecimal digits";
                        return false;
                    }
                    codes.push_back(static_cast<uint8_t>(high * 16 + low));
                    i += 2;
                    break;
                }
                default: error = "unknown escape \\" + utf8OfCp437(std::string(1, kind)); return false;
            }
        } else {
            codes.push_back(static_cast<uint8_t>(c));
        }
    }
    return true;
}

}  // namespace host
