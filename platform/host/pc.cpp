#include "platform/host/pc.h"

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// The PC's memory, in the program's zeroed data (the kernel maps it with the program).
alignas(4096) uint8_t adapterPlanes[Vga::planeMemorySize];
alignas(4096) uint8_t lowMemoryBytes[AddressSpace::lowMemorySize];

}  // namespace

Pc thePc;

Pc::Pc() : vga(adapterPlanes), memory(vga, lowMemoryBytes) {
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
