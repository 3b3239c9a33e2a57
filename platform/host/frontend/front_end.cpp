#include "platform/host/frontend/front_end.h"

#include <cstdio>

#include "platform/host/text/cp437_text.h"

namespace host {

void FrontEnd::consoleLine(const std::string& utf8Line) {
    // The line may hold text from the catalogue: nothing in it may drive the terminal.
    std::fputs(printableUtf8(utf8Line).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace host
