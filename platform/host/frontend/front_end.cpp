#include "platform/host/frontend/front_end.h"

#include <time.h>

#include <cerrno>
#include <cstdio>

#include "platform/host/text/cp437_text.h"

namespace host {

namespace {

constexpr time_t failureShownSeconds = 2;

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
    // Keys typed meanwhile wait in the terminal for the program.
    timespec left = {failureShownSeconds, 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace host
