// A stand-in player for tests: writes its arguments, its working directory and the
// QUORVISTA_TAIL variable to the file named by RECORDING_PLAYER_LOG, one per line, and
// appends a blank line after each run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* logPath = std::getenv("RECORDING_PLAYER_LOG");
    if (logPath == nullptr) return 1;
    std::FILE* log = std::fopen(logPath, "a");
    if (log == nullptr) return 1;
    char folder[4096];
    std::fprintf(log, "cwd=%s\n", getcwd(folder, sizeof folder) ? folder : "?");
    const char* tail = std::getenv("QUORVISTA_TAIL");
    std::fprintf(log, "tail=[%s]\n", tail ? tail : "");
    for (int i = 1; i < argc; ++i) std::fprintf(log, "arg=%s\n", argv[i]);
    std::fprintf(log, "\n");
    std::fclose(log);
    return 0;
}
