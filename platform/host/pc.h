// The host PC: everything the program reaches through the platform contract, in one place.
// There is one per process; a run configures it before the program starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/cdrom/extension_service.h"
#include "platform/host/dos_services/drives.h"
#include "platform/host/dos_services/files.h"
#include "platform/host/dos_services/player_copies.h"
#include "platform/host/frontend/front_end.h"
#include "platform/host/machine/address_space.h"
#include "platform/host/machine/vga.h"
#include "platform/host/services/clock.h"
#include "platform/host/services/console.h"
#include "platform/host/services/keyboard.h"
#include "platform/host/services/random.h"

namespace host {

struct Pc {
    Pc();

    Vga vga;
    AddressSpace memory{vga};
    Drives drives;
    Files files{drives};
    PlayerCopies playerCopies;
    Console console{vga};
    Keyboard keyboard;
    Clock clock;
    Random random;
    ExtensionService cdromExtension{memory};
    std::vector<std::shared_ptr<CdromDevice>> cdromDevices;
    std::unique_ptr<FrontEnd> frontEnd;
    std::string ownPath = "C:\\QUORVIST.EXE";

    // Called when the program ends, after the front-end has finished; exits by default.
    std::function<void(int exitCode)> onEnd;
};

// The one PC, made before main rather than at its first use, so that each byte the program
// draws is spared the check whether it was made. Nothing made before main asks for it.
extern Pc thePc;
inline Pc& pc() { return thePc; }

// The program's end: the front-end finishes, then onEnd (or exit) with the code.
[[noreturn]] void endRun(int exitCode);

}  // namespace host
