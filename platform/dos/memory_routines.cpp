// The memory routines that compiled code may call on its own, on the 386's string
// instructions: a repeated instruction costs a fraction of a byte loop, and the search runs
// through memchr and memcmp over the whole catalogue. ES is the data segment throughout
// (start-up sets it, every interrupt call gives it back) and the direction flag is clear, as
// the calling convention wants. Counts and offsets never exceed the 64 KB segment, so the
// 16-bit forms of the instructions serve.
#include <stddef.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    void* to = destination;
    asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source) return memcpy(destination, source, count);
    if (count == 0) return destination;
    // Overlapping with the source below: copy from the last byte down.
    void* to = static_cast<char*>(destination) + count - 1;
    const void* from = static_cast<const char*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    void* to = destination;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return destination;
}

void* memchr(const void* source, int value, size_t count) {
    if (count == 0) return nullptr;
    const unsigned char* at = static_cast<const unsigned char*>(source);
    bool found;
    asm("repne scasb" : "+D"(at), "+c"(count), "=@ccz"(found) : "a"(value) : "memory");
    // The instruction stops one past the byte it found.
    return found ? const_cast<unsigned char*>(at - 1) : nullptr;
}

int memcmp(const void* first, const void* second, size_t count) {
    if (count == 0) return 0;
    const unsigned char* a = static_cast<const unsigned char*>(first);
    const unsigned char* b = static_cast<const unsigned char*>(second);
    bool equal;
    asm("repe cmpsb" : "+S"(a), "+D"(b), "+c"(count), "=@ccz"(equal) : : "memory");
    if (equal) return 0;
    return a[-1] < b[-1] ? -1 : 1;
}
}
