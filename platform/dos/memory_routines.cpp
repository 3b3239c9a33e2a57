// The memory routines that compiled code may call on its own. Built without the compiler's
// loop-to-call rewriting, so that none of them calls itself.
#include <stddef.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    char* to = static_cast<char*>(destination);
    const char* from = static_cast<const char*>(source);
    while (count-- > 0) *to++ = *from++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    char* to = static_cast<char*>(destination);
    const char* from = static_cast<const char*>(source);
    if (to < from) {
        while (count-- > 0) *to++ = *from++;
    } else {
        while (count-- > 0) to[count] = from[count];
    }
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    char* to = static_cast<char*>(destination);
    while (count-- > 0) *to++ = static_cast<char>(value);
    return destination;
}

void* memchr(const void* source, int value, size_t count) {
    const unsigned char* at = static_cast<const unsigned char*>(source);
    for (; count > 0; --count, ++at)
        if (*at == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(at);
    return nullptr;
}

int memcmp(const void* first, const void* second, size_t count) {
    const unsigned char* a = static_cast<const unsigned char*>(first);
    const unsigned char* b = static_cast<const unsigned char*>(second);
    for (; count > 0; --count, ++a, ++b)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}
}
