// The floor of a search over a file: read it in pieces of 32 KB, as the search does, and
// count its CRs, as the search must to know its line numbers; prints the count.
//   read_and_count FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_and_count FILE\n");
        return 2;
    }
    const int file = open(argv[1], O_RDONLY);
    if (file < 0) {
        std::perror(argv[1]);
        return 1;
    }
    static unsigned char buffer[32768];
    unsigned long lines = 0;
    ssize_t got;
    while ((got = read(file, buffer, sizeof buffer)) > 0) {
        unsigned inPiece = 0;  // a loop the compiler turns into vector instructions
        for (ssize_t i = 0; i < got; ++i) inPiece += buffer[i] == '\r';
        lines += inPiece;
    }
    close(file);
    std::printf("%lu\n", lines);
    return got < 0 ? 1 : 0;
}
