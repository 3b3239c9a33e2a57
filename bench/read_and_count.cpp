// The floor of a search over a file: read it in pieces of 128 KB and count its CRs, as the
// search must to know its line numbers, 16 bytes at a time as the search does; prints the
// count. With --mapped it maps the file and counts in place, copying nothing: the floor of a
// reader that maps what it searches (rg does, for a file), which no reader into a buffer of
// its own can go below.
//   read_and_count [--mapped] FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

typedef unsigned char Block __attribute__((vector_size(16)));

// 16 bytes at a time in the compiler's generic vectors, as the search's scan counts them:
// each lane counts up to 255 before the lanes are added up.
unsigned long countLineEnds(const unsigned char* bytes, size_t count) {
    unsigned long found = 0;
    size_t at = 0;
    while (at + sizeof(Block) <= count) {
        Block lanes = {};
        for (int blocks = 0; blocks < 255 && at + sizeof(Block) <= count; ++blocks, at += sizeof(Block)) {
            Block block;
            std::memcpy(&block, bytes + at, sizeof block);
            lanes -= static_cast<Block>(block == '\r');
        }
        unsigned char counts[sizeof(Block)];
        std::memcpy(counts, &lanes, sizeof counts);
        for (unsigned char lane : counts) found += lane;
    }
    for (; at < count; ++at) found += bytes[at] == '\r';
    return found;
}

bool countRead(int file, unsigned long& lines) {
    static unsigned char buffer[131072];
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
