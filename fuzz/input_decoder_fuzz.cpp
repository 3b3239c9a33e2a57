// Terminal bytes of any kind: every extended key is a 0 followed by a scan code of a key
// or of an Alt key.
#include <cstdint>
#include <cstdlib>

#include "terminal/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::InputDecoder decoder;
    for (size_t i = 0; i < size; ++i) decoder.feed(data[i]);
    decoder.timeOut();
    if (decoder.pending()) std::abort();
    for (size_t i = 0; i < decoder.codes.size(); ++i) {
        if (decoder.codes[i] != 0) continue;
        if (i + 1 == decoder.codes.size()) std::abort();
        const uint8_t scan = decoder.codes[++i];
        const bool alt = (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50) ||
                         (scan >= 120 && scan <= 131);
        if (scan != 3 && !alt && (scan < 59 || scan > 83)) std::abort();
    }
    return 0;
}
