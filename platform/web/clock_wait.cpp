#include "platform/host/services/clock_wait.h"

#include <emscripten.h>

namespace host {

// The page's events go on meanwhile, and no core is held busy.
void waitNanoseconds(long nanoseconds) { emscripten_sleep(static_cast<unsigned>((nanoseconds + 999999) / 1000000)); }

}  // namespace host
