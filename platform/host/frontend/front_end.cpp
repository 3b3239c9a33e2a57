#include "platform/host/frontend/front_end.h"

#include <poll.h>

#include <chrono>
#include <cstdio>

#include "platform/host/signals.h"
#include "terminal/cp437_text.h"

namespace host {

namespace {

constexpr auto failureShown = std::chrono::seconds(2);

}  // namespace

void FrontEnd::consoleLine(const std::string& utf8Line) {
    // The line may hold text from the catalogue: nothing in it may drive the terminal.
    std::fputs(printableUtf8(utf8Line).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void FrontEnd::playerFailed(const std::string& utf8Line) {
    std::fprintf(stderr, "quorvista: %s\n", printableUtf8(utf8Line).c_str());
    std::fflush(stderr);
    // Keys typed meanwhile wait in the terminal for the program; a signal that ends us does
    // not wait.
    const auto until = std::chrono::steady_clock::now() + failureShown;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
        signals::drain();
        signals::actOnSignals();
        pollfd wake = {signals::wakeDescriptor(), POLLIN, 0};
        poll(&wake, 1,
             static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1);
    }
}

}  // namespace host
