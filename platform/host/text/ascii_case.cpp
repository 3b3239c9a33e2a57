/*
 * Shifts letters by 32, the distance between 'A' and 'a'; other bytes, accented code page 437
 * letters included, stay as they are.
 */
#include "platform/host/text/ascii_case.h"

namespace host {

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

}  // namespace host
