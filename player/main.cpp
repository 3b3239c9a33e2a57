// Quorvista's module player: decodes with libopenmpt and plays through SDL2's audio,
// showing the module, where it is, its pattern and per-channel meters in its terminal.
//   quorvista-play [--subsong N] [--repeat N] MODULE
//   quorvista-play --render FILE.wav|- [--subsong N] [--repeat N] MODULE
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "player/decoder.h"
#include "player/play_in_terminal.h"
#include "player/printable_text.h"
#include "player/wav_file.h"

namespace {

// The character set is that of the locale, so main calls setlocale before anything can be said.
void say(const std::string& line) {
    const std::string shown = player::inCharacterSet(player::printableText(line), nl_langinfo(CODESET));
    std::fprintf(stderr, "quorvista-play: %s\n", shown.c_str());
}

// The whole file; only a regular file is read, so that a FIFO or a device cannot hang us.
bool readModule(const std::string& path, std::string& bytes, std::string& error) {
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once instead of waiting for
    // one.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status = {};
    // Checks the opened descriptor rather than the path, so the file tested is the very one read
    // below.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        error = "not a regular file";
        return false;
    }
    char block[65536];
    ssize_t got = 0;
    while ((got = read(descriptor, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(got));
    // errno is taken before close, which may overwrite it.
    if (got < 0) error = std::strerror(errno);
    close(descriptor);
    // read ends with 0 at the end of the file and -1 on an error. An empty file therefore counts
    // as read, and it is left to the decoder to accept or refuse it.
    return got == 0;
}

// The caller picks the stream: standard output when help was asked for, standard error when the
// arguments were wrong.
void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: quorvista-play [--subsong N] [--repeat N] MODULE\n"
                 "       quorvista-play --render FILE.wav [--subsong N] [--repeat N] MODULE\n"
                 "       quorvista-play --render - [--subsong N] [--repeat N] MODULE > FILE.wav\n"
                 "       quorvista-play --help | --version\n"
                 "Plays a module (MOD, S3M, XM, IT and the other kinds libopenmpt reads) on the sound device,\n"
                 "or writes it as a WAV file (48 kHz, 16-bit stereo; \"-\": standard output).\n"
                 "  --subsong N        only subsong N (from 1); without it, every subsong in turn\n"
                 "  --repeat N         N times more after the first; -1: again and again (not with --render)\n"
                 "Keys while it plays:\n"
                 "  Esc, q             end the module\n"
                 "  Space              pause, and go on\n"
                 "  Left, Right        5 seconds back, 5 seconds on\n"
                 "  +, -               volume up, down (3 dB a step)\n"
                 "  1 to 9, 0          mute or unmute channels 1 to 10\n"
                 "  <, > (or , .)      the channel cursor to the channel before, after\n"
                 "  m                  mute or unmute the cursor's channel\n"
                 "  s                  the cursor's channel alone (again: all channels)\n"
                 "  u                  every channel heard\n"
                 "  l                  loop the module, or not\n"
                 "  t                  the module's texts (names and message) in place of the pattern;\n"
                 "                     Up, Down and Home scroll them\n"
                 "  [, ] or PgUp, PgDn the subsong before, after\n"
                 "SDL_AUDIODRIVER chooses SDL's sound driver (pulseaudio, pipewire, alsa, ...).\n");
}

// A whole number in the range, else false.
bool numberIn(const std::string& text, long lowest, long highest, int& value) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise make a
    // good number fail.
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    // An empty text leaves end on its closing NUL and would pass as 0, hence the separate test.
    // "12x" fails because end stops at the x. value is written only on success, so a refused
    // number leaves the option as it was.
    if (text.empty() || *end != '\0' || errno != 0 || number < lowest || number > highest) return false;
    value = static_cast<int>(number);
    return true;
}

// What the command line asks for; an empty wavPath means playing in the terminal.
struct Options {
    std::string wavPath, path;
    size_t pathIndex = 0;  // the module's place among the arguments, from 1
    int subsong = 0;       // from 1; 0: every one in turn
    int repeat = 0;
};

// False when the arguments are not the usage's; a bad number is said on standard error.
bool parse(const std::vector<std::string>& arguments, Options& options) {
    // Options and the module may come in any order, and an option given twice keeps its last
    // value.
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i], value;
        const size_t equals = name.find('=');
        // Only names that start with two dashes are split, so a module's file name may itself
        // contain an equals sign.
        const bool joined = name.rfind("--", 0) == 0 && equals != std::string::npos;
        if (joined) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "--render" || name == "--subsong" || name == "--repeat") {
            if (!joined) {
                if (i + 1 >= arguments.size()) return false;
                // Stepping i past the value keeps it from being looked at as an argument of its
                // own; "--repeat -1" and "--render -" would otherwise be refused for their leading
                // dash.
                value = arguments[++i];
            }
            if (name == "--render") {
                options.wavPath = value;
            } else if (name == "--subsong" ? !numberIn(value, 1, 1000000, options.subsong)
                                           : !numberIn(value, -1, 1000000, options.repeat)) {
                say(name + " takes a number " + (name == "--subsong" ? "from 1" : "from -1") + ", not " + value);
                return false;
            }
        } else if (name.rfind("-", 0) == 0 || !options.path.empty()) {
            // An unknown option, or a second module: just one is played.
            return false;
        } else {
            options.path = arguments[i];
            // Counts as argv does: in "--subsong 2 song.xm" the module has i = 2 here and
            // pathIndex 3.
            options.pathIndex = i + 1;
        }
    }
    return !options.path.empty();
}

}  // namespace

// Returns 2 when the request itself is wrong (arguments, an endless rendering, a subsong the
// module lacks) and 1 when reading, decoding or writing fails. When playing, the status is
// playInTerminal's.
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
    Options options;
    if (!parse(arguments, options)) {
        usage(stderr);
        return 2;
    }
    const std::string& path = options.path;
    // Caught before the module is read, since goOn would never let such a play end.
    if (!options.wavPath.empty() && options.repeat < 0) {
        say("--render writes a module that ends: --repeat -1 plays it for ever");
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
    const int subsongs = decoder.info().subsongs;
    // Can be checked only now, as the number of subsongs is known once the module is open. 0, for
    // all of them, passes.
    if (options.subsong > subsongs) {
        say(path + " has " + std::to_string(subsongs) + (subsongs == 1 ? " subsong" : " subsongs") + ", not " +
            std::to_string(options.subsong));
        return 2;
    }
    const auto choose = [&options](player::Decoder& chosen) {
        // The command line counts from 1 and the decoder from 0, so 3 becomes 2, and the default 0
        // becomes -1, which is allSubsongs.
        chosen.selectSubsong(options.subsong - 1);
        chosen.setRepeat(options.repeat);
    };
    choose(decoder);
    if (!options.wavPath.empty()) {
        // Rendering takes a second decoder on the same bytes. Both get the same choice of subsong
        // and repeats, so that they run through the same play; a choice made on one alone would
        // leave their lengths different.
        player::Decoder counter;
        if (!counter.open(bytes, error)) {
            say(error);
            return 1;
        }
        choose(counter);
        if (!player::renderToWav(decoder, counter, options.wavPath, error)) {
            say(error);
            return 1;
        }
        return 0;
    }
    player::HeaderFacts facts;
    // A module on a disc image reaches us as a private copy: the host names the disc's path.
    const char* copyOf = std::getenv(("QUORVISTA_COPY_OF_" + std::to_string(options.pathIndex)).c_str());
    // For a module at pathIndex 3 the variable is QUORVISTA_COPY_OF_3. Unset or empty, the path
    // from the command line is shown; the reading above used that path in either case.
    facts.path = copyOf != nullptr && *copyOf != '\0' ? copyOf : path;
    facts.repeat = options.repeat;
    return player::playInTerminal(decoder, facts);
}
