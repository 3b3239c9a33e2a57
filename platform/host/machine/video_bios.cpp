/*
 * Picks the function from AH; other requests change nothing.
 */
#include "platform/host/machine/video_bios.h"

namespace host {

void videoBios(Vga& vga, Console& console, platform::InterruptRegisters& registers) {
    const uint8_t function = static_cast<uint8_t>(registers.ax >> 8);
    // AL's bit 7 is masked off, so 83h also sets the mode and clears the screen.
    if (function == 0x00 && (registers.ax & 0x7F) == 0x03) {
        vga.setTextMode();
        console.home();
    } else if (function == 0x01) {
        vga.setCursorShape(registers.cx);
    }
}

}  // namespace host
