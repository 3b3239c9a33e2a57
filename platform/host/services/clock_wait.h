// The clock's wait for its next hundredth: a sleep of the process here, a yield to the
// page's events in the browser.
#pragma once

namespace host {

void waitNanoseconds(long nanoseconds);

}  // namespace host
