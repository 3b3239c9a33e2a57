#include "platform/host/frontend/front_end.h"

#include <cstdio>

namespace host {

void FrontEnd::consoleLine(const std::string& utf8Line) {
    std::fputs(utf8Line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace host
