// A stand-in player for tests: writes its arguments, its working directory and the
// QUORVISTA_TAIL variable to the file named by RECORDING_PLAYER_LOG, one per line, and
// appends a blank line after each run. For an argument that names a file it also writes
// the file's checksum and the permissions of its folder, as the file was during the run,
// and for one that is a private copy the path the host says it stands for.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void writeFileFacts(std::FILE* log, const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return;
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (int c; (c = std::fgetc(file)) != EOF;) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    std::fclose(file);
    const std::string text = path;
    const std::string folder = text.substr(0, text.rfind('/') + 1);
    struct stat status = {};
    stat(folder.c_str(), &status);
    std::fprintf(log, "file=%016llx %03o\n", static_cast<unsigned long long>(hash), status.st_mode & 0777u);
}

}  // namespace

int main(int argc, char** argv) {
    const char* logPath = std::getenv("RECORDING_PLAYER_LOG");
    if (logPath == nullptr) return 1;
    std::FILE* log = std::fopen(logPath, "a");
    if (log == nullptr) return 1;
    char folder[4096];
    std::fprintf(log, "cwd=%s\n", getcwd(folder, sizeof folder) ? folder : "?");
    const char* tail = std::getenv("QUORVISTA_TAIL");
    std::fprintf(log, "tail=[%s]\n", tail ? tail : "");
    for (int i = 1; i < argc; ++i) {
        std::fprintf(log, "arg=%s\n", argv[i]);
        writeFileFacts(log, argv[i]);
        const char* copyOf = std::getenv(("QUORVISTA_COPY_OF_" + std::to_string(i)).c_str());
        if (copyOf != nullptr) std::fprintf(log, "copyof=%d %s\n", i, copyOf);
    }
    std::fprintf(log, "\n");
    std::fclose(log);
    return 0;
}
