#include "platform/host/pc.h"

#include <cstdio>
#include <cstdlib>

namespace host {

Pc thePc;

Pc::Pc() {
    console.hostOutput = [this](const std::string& line) {
        if (frontEnd) frontEnd->consoleLine(line);
    };
}

void endRun(int exitCode) {
    Pc& machine = pc();
    // A run whose screen could not be written where it was asked for has failed.
    if (machine.frontEnd && !machine.frontEnd->finish()) exitCode = 1;
    machine.playerCopies.removeFolder();
    std::fflush(stdout);
    if (machine.onEnd) machine.onEnd(exitCode);
    std::exit(exitCode);
}

}  // namespace host
