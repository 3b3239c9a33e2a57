// TESTRES.COM, a resident test program for the DOSBox test: loaded before QUORVIST.EXE, it
// plays the parts of the PC that DOSBox does not offer.
//   TESTRES V=hhhh  answers the CD-ROM extension's version call (int 2Fh, 150Ch) with
//                   BX = hhhh (hex) and the carry clear; every other call is passed on
//   TESTRES B=n     n timer ticks after loading, Ctrl-Break as the keyboard BIOS gives it
//   TESTRES D=n     every change of directory (int 21h, 3Bh) fails with error code n, as a
//                   disc taken out at that moment would make it
//   TESTRES E=n     n timer ticks after the next program's end (int 21h, 4Ch), Esc as typed,
//                   once: a person's key just after a player ends
// Any of them may be given. It then stays resident (int 21h, 31h) and ends with code 0; a tail it
// cannot read ends it with code 1, resident in nothing.
#include <stdint.h>

extern "C" {
extern uint16_t old2F[2], old1C[2], old21[2];
extern uint16_t versionAnswer, breakTicks, directoryError, escapeTicks;
extern uint8_t answeringVersion;
void multiplexHandler();
void tickHandler();
void dosHandler();
extern char __image_end[];
void residentMain();
}

namespace {

struct Registers {
    uint16_t ax, bx, dx, es;
};

Registers dos(Registers in) {
    Registers out = in;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tmovw %%es, %w3\n\tpopw %%es"
                 : "=a"(out.ax), "=b"(out.bx), "=d"(out.dx), "=r"(out.es)
                 : "a"(in.ax), "b"(in.bx), "d"(in.dx), "3"(in.es)
                 : "memory", "cc", "cx");
    return out;
}

uint16_t offsetOf(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Swaps the handler into vector number and keeps the value it had in old.
void hook(uint8_t number, void (*handler)(), uint16_t old[2]) {
    const Registers was = dos({static_cast<uint16_t>(0x3500 | number), 0, 0, 0});
    old[0] = was.bx;
    old[1] = was.es;
    dos({static_cast<uint16_t>(0x2500 | number), 0, offsetOf(reinterpret_cast<const void*>(handler)), 0});
}

int digitValue(char c, uint16_t base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < static_cast<int>(base) ? value : -1;
}

// Reads a number in the base from text[at] on, up to a blank or the end; false on anything else.
bool number(const char* text, uint16_t length, uint16_t& at, uint16_t base, uint16_t& value) {
    value = 0;
    const uint16_t from = at;
    for (; at < length && text[at] != ' '; ++at) {
        const int digit = digitValue(text[at], base);
        if (digit < 0) return false;
        value = static_cast<uint16_t>(value * base + digit);
    }
    return at > from;
}

}  // namespace

extern "C" void residentMain() {
    const char* tail;
    asm("" : "=r"(tail) : "0"(0x81));  // the tail lies at 81h of the PSP, this program's segment
    const uint16_t length = static_cast<uint8_t>(tail[-1]);
    bool version = false, ticks = false, directory = false, escape = false;
    uint16_t versionValue = 0, ticksValue = 0, directoryValue = 0, escapeValue = 0;
    for (uint16_t at = 0; at < length;) {
        if (tail[at] == ' ') {
            ++at;
            continue;
        }
        if (at + 2 > length || tail[at + 1] != '=') return;
        const char option = tail[at];
        at = static_cast<uint16_t>(at + 2);
        if ((option == 'V' || option == 'v') && number(tail, length, at, 16, versionValue)) {
            version = true;
        } else if ((option == 'B' || option == 'b') && number(tail, length, at, 10, ticksValue) && ticksValue > 0) {
            ticks = true;
        } else if ((option == 'D' || option == 'd') && number(tail, length, at, 10, directoryValue) &&
                   directoryValue > 0) {
            directory = true;
        } else if ((option == 'E' || option == 'e') && number(tail, length, at, 10, escapeValue) && escapeValue > 0) {
            escape = true;
        } else {
            return;
        }
    }
    if (!version && !ticks && !directory && !escape) return;
    if (version) {
        versionAnswer = versionValue;
        answeringVersion = 1;
        hook(0x2F, multiplexHandler, old2F);
    }
    if (ticks) breakTicks = ticksValue;
    if (escape) escapeTicks = escapeValue;
    if (ticks || escape) hook(0x1C, tickHandler, old1C);
    if (directory) directoryError = directoryValue;
    if (directory || escape) hook(0x21, dosHandler, old21);
    const uint16_t paragraphs = static_cast<uint16_t>((offsetOf(__image_end) + 15) / 16);
    dos({0x3100, 0, paragraphs, 0});
}
