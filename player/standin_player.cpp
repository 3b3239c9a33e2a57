// The player the demo uses when no module player is installed. It plays no sound and says
// so: it shows the module's title, its sample names and its length, with a progress line
// over the module's duration, and returns at Esc or at the module's end.
//   quorvista-standin [OPTIONS...] MODULE
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/text/cp437_text.h"
#include "player/module_info.h"

namespace {

termios savedModes;
bool modesChanged = false;

void restoreModes() {
    if (modesChanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    modesChanged = false;
}

void onSignal(int signalNumber) {
    restoreModes();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

std::string clock(double seconds) {
    const int whole = static_cast<int>(seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

// Waits up to the time for a key; true when it was Esc. Only that one byte is read, so
// that a second Esc typed with it stays waiting for whoever reads next (random play ends
// on an Esc found waiting after a module).
bool escPressed(int milliseconds) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, milliseconds) <= 0) return false;
    char byte = 0;
    return read(STDIN_FILENO, &byte, 1) == 1 && byte == 0x1B;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [OPTIONS...] MODULE\n", argv[0]);
        return 2;
    }
    const std::string path = argv[argc - 1];
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    player::ModuleInfo info;
    const bool known = player::readModuleInfo(bytes, info);

    std::printf("\n  Quorvista stand-in player: no module player is installed, so nothing is heard.\n");
    std::printf("  To hear the modules, install one (for instance: sudo apt-get install openmpt123)\n");
    std::printf("  and start the demo again; the README says how to choose another player.\n\n");
    std::printf("  Module:  %s\n", path.c_str());
    if (!known) {
        std::printf("  This is not a module that the stand-in can read.\n\n");
        std::fflush(stdout);
        sleep(2);
        return 1;
    }
    std::printf("  Title:   %s\n", host::utf8OfCp437(info.title).c_str());
    for (size_t i = 0; i < info.sampleNames.size(); ++i)
        std::printf("  %s %2zu %s\n", i == 0 ? "Samples:" : "        ", i + 1,
                    host::utf8OfCp437(info.sampleNames[i]).c_str());
    std::printf("  Length:  %s\n\n", clock(info.seconds).c_str());

    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedModes) == 0) {
        termios raw = savedModes;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        modesChanged = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signalNumber, onSignal);
    }

    const auto start = std::chrono::steady_clock::now();
    constexpr int barWidth = 40;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double shown = elapsed < info.seconds ? elapsed : info.seconds;
        const int filled = info.seconds > 0 ? static_cast<int>(barWidth * shown / info.seconds) : barWidth;
        std::printf("\r  [%s%s] %s / %s   Esc: back (Esc Esc ends random play) ", std::string(static_cast<size_t>(filled), '#').c_str(),
                    std::string(static_cast<size_t>(barWidth - filled), '.').c_str(), clock(shown).c_str(),
                    clock(info.seconds).c_str());
        std::fflush(stdout);
        if (elapsed >= info.seconds || escPressed(100)) break;
    }
    std::printf("\n");
    restoreModes();
    return 0;
}
