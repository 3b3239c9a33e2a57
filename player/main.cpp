// Quorvista's module player: decodes with libopenmpt and plays through SDL2's audio,
// showing the module, a progress line and per-channel meters in its terminal.
//   quorvista-play MODULE
//   quorvista-play --render FILE.wav MODULE
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "player/audio_output.h"
#include "player/decoder.h"
#include "player/player_screen.h"
#include "player/printable_text.h"
#include "player/terminal_modes.h"
#include "player/wav_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto redrawInterval = 40ms;  // 25 redraws a second at most

void say(const std::string& line) { std::fprintf(stderr, "quorvista-play: %s\n", player::printableText(line).c_str()); }

// The whole file; only a regular file is read, so that a FIFO or a device cannot hang us.
bool readModule(const std::string& path, std::string& bytes, std::string& error) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status = {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        error = "not a regular file";
        return false;
    }
    char block[65536];
    ssize_t got = 0;
    while ((got = read(descriptor, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(got));
    if (got < 0) error = std::strerror(errno);
    close(descriptor);
    return got == 0;
}

void terminalSize(int& width, int& height) {
    winsize size = {};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    width = known ? size.ws_col : 80;
    height = known ? size.ws_row : 24;
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

enum class Key { none, end, pause };

// One byte at a time, so that a second Esc typed with the first stays waiting for whoever
// reads next (random play ends on an Esc found waiting after a module).
Key waitForKey(Clock::duration timeout, bool& keysOpen) {
    // A draw that took longer than the interval leaves no time to wait (and poll would take a
    // negative time as waiting for ever).
    const auto wait = std::clamp<Clock::duration>(timeout, Clock::duration::zero(), redrawInterval);
    const int milliseconds = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (!keysOpen) {
        poll(nullptr, 0, milliseconds);
        return Key::none;
    }
    if (poll(&input, 1, milliseconds) <= 0) return Key::none;
    char byte = 0;
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) keysOpen = false;  // no more keys will come
    if (got != 1) return Key::none;
    if (byte == 0x1B || byte == 'q' || byte == 'Q') return Key::end;
    if (byte == ' ') return Key::pause;
    return Key::none;
}

int play(player::Decoder& decoder, const std::string& path) {
    player::AudioOutput output;
    std::string reason;
    const bool heard = output.open(decoder, reason);
    int width = 0, height = 0;
    terminalSize(width, height);
    const std::string notice = heard ? "" : player::noDeviceNotice(reason, isatty(STDOUT_FILENO) ? width : 200);

    player::TerminalModes terminal;
    const bool drawing = isatty(STDOUT_FILENO);
    std::string header;
    for (const std::string& line : player::headerLines(decoder.info(), path, notice)) header += line + "\n";
    print(header);

    player::BlockPainter painter;
    player::PlayState state;
    state.seconds = decoder.info().seconds;
    bool keysOpen = true, paused = false, decoded = false;
    // Without a device the module is decoded all the same, in step with the clock, so that
    // the progress line and the meters move as they would.
    std::vector<int16_t> silence(2 * 4096);
    uint64_t silentFrames = 0;
    Clock::duration played{};
    Clock::time_point resumed = Clock::now(), lastDrawn{};
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (!heard && !paused) {
            const double seconds = std::chrono::duration<double>(played + (now - resumed)).count();
            const auto due = static_cast<uint64_t>(seconds * player::Decoder::sampleRate);
            while (!decoded && silentFrames < due) {
                const size_t wanted = std::min<uint64_t>(due - silentFrames, silence.size() / 2);
                const size_t got = decoder.render(silence.data(), wanted);
                silentFrames += got;
                decoded = got < wanted;
            }
        }
        const bool finished = heard ? output.finished() : decoded;
        if (drawing && (finished || now - lastDrawn >= redrawInterval)) {
            {
                player::AudioOutput::Lock lock(output);
                state.position = finished ? state.seconds : decoder.positionSeconds();
                state.levels = finished ? std::vector<float>(static_cast<size_t>(decoder.info().channels), 0.0f)
                                        : decoder.channelLevels();
            }
            state.paused = paused;
            int newWidth = 0, newHeight = 0;
            terminalSize(newWidth, newHeight);
            if (newWidth != width || newHeight != height || player::TerminalModes::takeContinued()) painter.restart();
            width = newWidth;
            height = newHeight;
            print(painter.repaint(player::blockLines(state, width, height)));
            lastDrawn = now;
        }
        if (finished) break;
        const Key key = waitForKey(drawing ? lastDrawn + redrawInterval - Clock::now() : redrawInterval, keysOpen);
        if (key == Key::end) break;
        if (key == Key::pause) {
            paused = !paused;
            output.pause(paused);
            if (paused)
                played += Clock::now() - resumed;
            else
                resumed = Clock::now();
        }
    }
    if (!drawing) {
        player::AudioOutput::Lock lock(output);
        print("  " + player::clockText(decoder.positionSeconds()) + " / " + player::clockText(state.seconds) + "\n");
    }
    return 0;
}

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: quorvista-play MODULE\n"
                 "       quorvista-play --render FILE.wav MODULE\n"
                 "Plays a module (MOD, S3M, XM, IT and the other kinds libopenmpt reads) on the sound device,\n"
                 "or writes it to FILE.wav (48 kHz, 16-bit stereo). While it plays: Esc or q ends it, Space\n"
                 "pauses.\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    std::string wavPath, path;
    if (arguments.size() == 3 && arguments[0] == "--render") {
        wavPath = arguments[1];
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
        if (!player::renderToWav(decoder, wavPath, error)) {
            say(error);
            return 1;
        }
        return 0;
    }
    return play(decoder, path);
}
