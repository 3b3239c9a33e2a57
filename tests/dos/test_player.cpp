// A DOS test player (TESTPLAY.COM): appends its command tail, the current drive and the
// current directories of drives C: and D: to C:\PLAYED.TXT, then ends with code 0.
#include <stdint.h>

namespace {

struct Registers {
    uint16_t ax, bx, cx, dx, si, di;
    bool carry;
};

Registers dos(Registers in) {
    Registers out = in;
    uint8_t carry;
    asm volatile("int $0x21\n\tsetc %6"
                 : "=a"(out.ax), "=b"(out.bx), "=c"(out.cx), "=d"(out.dx), "=S"(out.si), "=D"(out.di), "=m"(carry)
                 : "a"(in.ax), "b"(in.bx), "c"(in.cx), "d"(in.dx), "S"(in.si), "D"(in.di)
                 : "memory", "cc");
    out.carry = carry != 0;
    return out;
}

uint16_t offsetOf(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

char record[512];
uint16_t length = 0;

void add(const char* text, uint16_t count) {
    for (uint16_t i = 0; i < count && length < sizeof record; ++i) record[length++] = text[i];
}

void add(const char* text) {
    uint16_t count = 0;
    while (text[count] != 0) ++count;
    add(text, count);
}

void addDirectory(uint8_t drive) {
    char directory[68] = {};
    Registers in = {0x4700, 0, 0, drive, offsetOf(directory), 0, false};
    dos(in);
    const char prefix[4] = {static_cast<char>('A' + drive - 1), ':', '\\', 0};
    add(prefix);
    add(directory);
    add("\r\n");
}

}  // namespace

extern "C" void playerMain() {
    // The tail lies at 80h of the PSP, which is this program's own segment.
    const uint8_t* tail;
    asm("" : "=r"(tail) : "0"(0x80));
    add("tail=[");
    add(reinterpret_cast<const char*>(tail + 1), tail[0]);
    add("]\r\n");
    const Registers drive = dos({0x1900, 0, 0, 0, 0, 0, false});
    const char current[8] = {'d', 'r', 'i', 'v', 'e', '=', static_cast<char>('A' + (drive.ax & 0xFF)), 0};
    add(current);
    add("\r\n");
    addDirectory(3);
    addDirectory(4);

    static const char name[] = "C:\\PLAYED.TXT";
    Registers file = dos({0x3D01, 0, 0, offsetOf(name), 0, 0, false});  // open for writing
    if (file.carry) file = dos({0x3C00, 0, 0, offsetOf(name), 0, 0, false});
    const uint16_t handle = file.ax;
    dos({0x4202, handle, 0, 0, 0, 0, false});  // to its end
    dos({0x4000, handle, length, offsetOf(record), 0, 0, false});
    dos({0x3E00, handle, 0, 0, 0, 0, false});
    dos({0x4C00, 0, 0, 0, 0, 0, false});
}
