// A DOS test program (SCRSTATE.COM) run right after a program has ended: writes down in
// C:\SCREEN.TXT what the next program gets of the display, one item a line:
//   mode hh          the video mode (int 10h, 0Fh)
//   cursor hhhh      the cursor's first and last scan lines (int 10h, 03h)
//   colour4 rrggbb   palette entry 4 (int 10h, 1015h)
//   font rom|other   whether the font plane holds the ROM's 8x16 font for A to Z
//   row1 [text]      the text of the first row, blanks at its end left out
//   attribute hh     the colour of the first row's first cell
//   rows2to25 n      how many cells of rows 2 to 25 are not blanks in colour 07h
#include <stdint.h>

namespace {

struct Registers {
    uint16_t ax, bx, cx, dx, bp;
    uint16_t es;
};

// BP and ES come back as the video BIOS leaves them (a font's address), kept from the caller.
Registers video(Registers in) {
    Registers out = in;
    asm volatile("pushw %%bp\n\tpushw %%es\n\tint $0x10\n\tmovw %%bp, %w4\n\tmovw %%es, %w5\n\tpopw %%es\n\tpopw %%bp"
                 : "=a"(out.ax), "=b"(out.bx), "=c"(out.cx), "=d"(out.dx), "=S"(out.bp), "=D"(out.es)
                 : "a"(in.ax), "b"(in.bx), "c"(in.cx), "d"(in.dx)
                 : "memory", "cc");
    return out;
}

uint16_t dos(uint16_t ax, uint16_t bx, uint16_t cx, const void* dx) {
    uint16_t result;
    asm volatile("int $0x21"
                 : "=a"(result)
                 : "a"(ax), "b"(bx), "c"(cx), "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(dx)))
                 : "memory", "cc");
    return result;
}

uint8_t peek(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovb %%es:(%%bx), %b0\n\tpopw %%es"
                 : "=a"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

void outWord(uint16_t port, uint16_t value) { asm volatile("outw %w0, %w1" : : "a"(value), "d"(port)); }

char record[256];
uint16_t length = 0;

void add(const char* text) {
    while (*text != 0 && length < sizeof record) record[length++] = *text++;
}

void addChar(char c) {
    if (length < sizeof record) record[length++] = c;
}

void addHex(uint16_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) addChar("0123456789ABCDEF"[(value >> shift) & 15]);
}

void addNumber(uint16_t value) {
    char digits[6];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (count > 0) addChar(digits[--count]);
}

// Reads font plane 2 as the adapter's set-up for a font upload lets it, then gives the text
// mode its planes back; true when A to Z are the ROM's glyphs.
bool romFont() {
    const Registers rom = video({0x1130, 0x0600, 0, 0, 0, 0});  // ES:BP, the ROM's 8x16 font
    outWord(0x3C4, 0x0704);
    outWord(0x3CE, 0x0204);
    outWord(0x3CE, 0x0005);
    outWord(0x3CE, 0x0406);
    bool same = true;
    for (uint16_t glyph = 'A'; glyph <= 'Z'; ++glyph)
        for (uint16_t row = 0; row < 16; ++row)
            same = same && peek(0xA000, static_cast<uint16_t>(glyph * 32 + row)) ==
                               peek(rom.es, static_cast<uint16_t>(rom.bp + glyph * 16 + row));
    outWord(0x3C4, 0x0304);
    outWord(0x3CE, 0x0004);
    outWord(0x3CE, 0x1005);
    outWord(0x3CE, 0x0E06);
    return same;
}

}  // namespace

extern "C" void playerMain() {
    add("mode ");
    addHex(video({0x0F00, 0, 0, 0, 0, 0}).ax & 0xFF, 2);
    add("\r\ncursor ");
    addHex(video({0x0300, 0, 0, 0, 0, 0}).cx, 4);
    const Registers colour = video({0x1015, 4, 0, 0, 0, 0});
    add("\r\ncolour4 ");
    addHex(colour.dx >> 8, 2);
    addHex(colour.cx >> 8, 2);
    addHex(colour.cx & 0xFF, 2);
    add(romFont() ? "\r\nfont rom" : "\r\nfont other");
    add("\r\nrow1 [");
    uint16_t last = 0;
    for (uint16_t column = 0; column < 80; ++column)
        if (peek(0xB800, static_cast<uint16_t>(column * 2)) != ' ') last = static_cast<uint16_t>(column + 1);
    for (uint16_t column = 0; column < last; ++column)
        addChar(static_cast<char>(peek(0xB800, static_cast<uint16_t>(column * 2))));
    add("]\r\nattribute ");
    addHex(peek(0xB800, 1), 2);
    uint16_t marked = 0;
    for (uint16_t cell = 80; cell < 80 * 25; ++cell)
        if (peek(0xB800, static_cast<uint16_t>(cell * 2)) != ' ' ||
            peek(0xB800, static_cast<uint16_t>(cell * 2 + 1)) != 7)
            ++marked;
    add("\r\nrows2to25 ");
    addNumber(marked);
    add("\r\n");
    static const char name[] = "C:\\SCREEN.TXT";
    const uint16_t handle = dos(0x3C00, 0, 0, name);
    dos(0x4000, handle, length, record);
    dos(0x3E00, handle, 0, nullptr);
}
