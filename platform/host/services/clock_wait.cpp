/*
 * Sleeps through nanosleep; the count must stay below one second.
 */
#include "platform/host/services/clock_wait.h"

#include <ctime>

namespace host {

void waitNanoseconds(long nanoseconds) {
    const timespec rest = {0, nanoseconds};
    nanosleep(&rest, nullptr);
}

}  // namespace host
