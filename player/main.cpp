// Quorvista's module player: decodes with libopenmpt and plays through SDL2's audio,
// showing the module, where it is, its pattern and per-channel meters in its terminal.
//   quorvista-play MODULE
//   quorvista-play --render FILE.wav|- MODULE
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "player/decoder.h"
#include "player/play_in_terminal.h"
#include "player/printable_text.h"
#include "player/wav_file.h"

namespace {

// The line can quote a path or a decoder's message, so it is made printable before it is
// converted. nl_langinfo names the terminal's character set only once main has called setlocale.
void say(const std::string& line) {
    const std::string shown = player::inCharacterSet(player::printableText(line), nl_langinfo(CODESET));
    std::fprintf(stderr, "quorvista-play: %s\n", shown.c_str());
}

// The whole file; only a regular file is read, so that a FIFO or a device cannot hang us.
bool readModule(const std::string& path, std::string& bytes, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait right here, before fstat
    // could turn it down.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status = {};
    // The test is made on the open descriptor, not on the path, so the file tested is the one that
    // is read.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        error = "not a regular file";
        return false;
    }
    char block[65536];
    ssize_t got = 0;
    while ((got = read(descriptor, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(got));
    // Taken before close, which may set errno itself.
    if (got < 0) error = std::strerror(errno);
    close(descriptor);
    // The last read gave 0 at the end of the file and -1 on an error, when bytes may already hold
    // the part read before it.
    return got == 0;
}

// The caller picks the stream: standard output when help was asked for, standard error when the
// arguments were wrong.
void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: quorvista-play MODULE\n"
                 "       quorvista-play --render FILE.wav MODULE\n"
                 "       quorvista-play --render - MODULE > FILE.wav\n"
                 "       quorvista-play --help | --version\n"
                 "Plays a module (MOD, S3M, XM, IT and the other kinds libopenmpt reads) on the sound device,\n"
                 "or writes it as a WAV file (48 kHz, 16-bit stereo; \"-\": standard output).\n"
                 "Keys while it plays:\n"
                 "  Esc, q             end the module\n"
                 "  Space              pause, and go on\n"
                 "  Left, Right        5 seconds back, 5 seconds on\n"
                 "  +, -               volume up, down (3 dB a step)\n"
                 "  1 to 9, 0          mute or unmute channels 1 to 10\n"
                 "  [, ] or PgUp, PgDn the subsong before, after\n"
                 "SDL_AUDIODRIVER chooses SDL's sound driver (pulseaudio, pipewire, alsa, ...).\n");
}

}  // namespace

// Sorts out the arguments, reads the module into memory, opens a decoder on it, then either
// renders or plays. Exit code 2 means wrong arguments and 1 a failed read, decode or render; after
// playing, the code is the one playInTerminal returns.
int main(int argc, char** argv) {
    // Texts go out in the terminal's character set.
    std::setlocale(LC_CTYPE, "");
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("quorvista-play %s\n", QUORVISTA_VERSION);
        return 0;
    }
    std::string wavPath, path;
    if (arguments.size() == 3 && arguments[0] == "--render") {
        wavPath = arguments[1];
        // Here the path may begin with "-", because its place tells what it is. As the only
        // argument such a name counts as an option and brings up the usage text; "./-name" gets
        // round that.
        path = arguments[2];
    } else if (arguments.size() == 1 && arguments[0].rfind("-", 0) != 0) {
        path = arguments[0];
    } else {
        usage(stderr);
        return 2;
    }

    std::string bytes, error;
    if (!readModule(path, bytes, error)) {
        say("cannot read " + path + ": " + error);
        return 1;
    }
    player::Decoder decoder;
    if (!decoder.open(bytes, error)) {
        say("cannot decode " + path + ": " + error);
        return 1;
    }
    if (!wavPath.empty()) {
        // Rendering moves a decoder on, so renderToWav gets two, opened from the same bytes, each
        // with a position of its own.
        player::Decoder counter;
        // Either step leaves its reason in error; renderToWav does not run when the second open
        // fails.
        if (!counter.open(bytes, error) || !player::renderToWav(decoder, counter, wavPath, error)) {
            say(error);
            return 1;
        }
        return 0;
    }
    return player::playInTerminal(decoder, path);
}
