// The floor of a search over a file: read it in pieces of 128 KB (the fastest plain read, in
// fewer pieces than the search's buffer allows) and count its CRs, as the search must to know
// its line numbers; prints the count. The count goes 64 bytes at a time where the processor
// has AVX-512 (a bit mask counted), 32 with AVX2 and 16 otherwise (a byte lane for each), at
// least as fast as the search's own: a slower one would be no floor. With --mapped it maps the
// file and counts in place, copying nothing: the floor of a reader that maps what it searches
// (rg does, for a file), which no reader into a buffer of its own (the DOS program's way) can
// go below.
//   read_and_count [--mapped] FILE
#include <fcntl.h>
#include <immintrin.h>
#include <sys/mman.h>
// glibc 2.36's header spells the type of its answers _Bool, which C++ under clang lacks.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Each lane adds up to 255 compares (-1 each) before the lanes are summed.
[[gnu::target("avx2")]] unsigned long countWide(const unsigned char* bytes, size_t count) {
    const __m256i wanted = _mm256_set1_epi8('\r');
    unsigned long found = 0;
    size_t at = 0;
    while (count - at >= 32) {
        const size_t blockEnd = count - at >= 255 * 32 ? at + 255 * 32 : count - (count - at) % 32;
        __m256i lanes = _mm256_setzero_si256();
        for (; at < blockEnd; at += 32)
            lanes = _mm256_sub_epi8(
                lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at)), wanted));
        const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        found += static_cast<unsigned long>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                            _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
    }
    for (; at < count; ++at) found += bytes[at] == '\r';
    return found;
}

unsigned long countNarrow(const unsigned char* bytes, size_t count) {
    const __m128i wanted = _mm_set1_epi8('\r');
    unsigned long found = 0;
    size_t at = 0;
    while (count - at >= 16) {
        const size_t blockEnd = count - at >= 255 * 16 ? at + 255 * 16 : count - (count - at) % 16;
        __m128i lanes = _mm_setzero_si128();
        for (; at < blockEnd; at += 16)
            lanes = _mm_sub_epi8(lanes,
                                 _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), wanted));
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        found +=
            static_cast<unsigned long>(_mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    for (; at < count; ++at) found += bytes[at] == '\r';
    return found;
}

// 64 bytes a round, their compares a bit mask whose bits are counted; the last bytes in one
// masked load, which reads nothing past them.
[[gnu::target("avx512f,avx512bw,popcnt")]] unsigned long countWidest(const unsigned char* bytes, size_t count) {
    const __m512i wanted = _mm512_set1_epi8('\r');
    unsigned long found = 0;
    size_t at = 0;
    for (; count - at >= 64; at += 64)
        found += static_cast<unsigned long>(
            __builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(bytes + at), wanted)));
    if (at == count) return found;
    const __mmask64 rest = ~uint64_t{0} >> (64 - (count - at));
    return found + static_cast<unsigned long>(__builtin_popcountll(
                       _mm512_mask_cmpeq_epi8_mask(rest, _mm512_maskz_loadu_epi8(rest, bytes + at), wanted)));
}

// Asked of the C library, which read the processor's features at start, as the program does.
const bool wide = CPU_FEATURE_ACTIVE(AVX2);
const bool widest = CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW);

unsigned long countLineEnds(const unsigned char* bytes, size_t count) {
    return widest ? countWidest(bytes, count) : wide ? countWide(bytes, count) : countNarrow(bytes, count);
}

bool countRead(int file, unsigned long& lines) {
    // On a 64-byte boundary, as the program's: a read into a buffer 1 to 31 bytes into a page
    // is slow. 128 KB is the fastest plain read of a large file here (1,223,800 lines: 32 KB
    // 19.2 ms, 64 KB 18.4, 128 KB 18.1, 256 KB 18.2, 1 MB 19.1), larger than the program's
    // buffer, which a first read's page faults make dearer for small files.
    alignas(64) static unsigned char buffer[131072];
    ssize_t got;
    while ((got = read(file, buffer, sizeof buffer)) > 0) lines += countLineEnds(buffer, static_cast<size_t>(got));
    return got == 0;
}

bool countMapped(int file, unsigned long& lines) {
    struct stat status;
    if (fstat(file, &status) != 0) return false;
    const size_t size = static_cast<size_t>(status.st_size);
    if (size == 0) return true;
    void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
    if (mapped == MAP_FAILED) return false;
    const unsigned char* const bytes = static_cast<const unsigned char*>(mapped);
    lines = countLineEnds(bytes, size);
    munmap(mapped, size);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool mapped = argc == 3 && std::strcmp(argv[1], "--mapped") == 0;
    if (argc != (mapped ? 3 : 2)) {
        std::fprintf(stderr, "usage: read_and_count [--mapped] FILE\n");
        return 2;
    }
    const char* const path = argv[argc - 1];
    const int file = open(path, O_RDONLY);
    if (file < 0) {
        std::perror(path);
        return 1;
    }
    unsigned long lines = 0;
    const bool counted = mapped ? countMapped(file, lines) : countRead(file, lines);
    if (!counted) std::perror(path);
    close(file);
    std::printf("%lu\n", lines);
    return counted ? 0 : 1;
}
