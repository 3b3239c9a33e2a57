// Interrupt 10h: set mode (00h, text mode 03h) and set cursor shape (01h).
#pragma once

#include "platform/host/machine/vga.h"
#include "platform/host/services/console.h"
#include "platform/platform.h"

namespace host {

void videoBios(Vga& vga, Console& console, platform::InterruptRegisters& registers);

}  // namespace host
