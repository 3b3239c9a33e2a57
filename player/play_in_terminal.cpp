#include "player/play_in_terminal.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "player/audio_output.h"
#include "player/key_reader.h"
#include "player/player_screen.h"
#include "player/printable_text.h"
#include "player/terminal_modes.h"
#include "terminal/scan_codes.h"

namespace player {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto redrawInterval = 40ms;  // 25 redraws a second at most
constexpr double seekSeconds = 5;
constexpr int gainStep = 3, lowestGain = -30, highestGain = 6;  // decibels

void terminalSize(int& width, int& height) {
    winsize size = {};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    width = known ? size.ws_col : 80;
    height = known ? size.ws_row : 24;
}

void print(const std::string& utf8) {
    const std::string text = inCharacterSet(utf8, nl_langinfo(CODESET));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

enum class Action { none, end, pause, seekBack, seekOn, louder, softer, mute, subsongBefore, subsongAfter };

struct Command {
    Action action = Action::none;
    int channel = 0;  // for mute
};

// The codes of one key: 0 and a scan code for the arrows and page keys.
Command commandOf(const std::vector<uint8_t>& codes) {
    if (codes.size() == 2 && codes[0] == 0) {
        switch (codes[1]) {
            case host::scanCode::left: return {Action::seekBack};
            case host::scanCode::right: return {Action::seekOn};
            case host::scanCode::pageUp: return {Action::subsongBefore};
            case host::scanCode::pageDown: return {Action::subsongAfter};
            default: return {};
        }
    }
    if (codes.size() != 1) return {};
    const uint8_t code = codes[0];
    if (code == 27 || code == 'q' || code == 'Q') return {Action::end};
    if (code == ' ') return {Action::pause};
    if (code == '+' || code == '=') return {Action::louder};
    if (code == '-' || code == '_') return {Action::softer};
    if (code == '[') return {Action::subsongBefore};
    if (code == ']') return {Action::subsongAfter};
    if (code >= '1' && code <= '9') return {Action::mute, code - '1'};
    if (code == '0') return {Action::mute, 9};
    return {};
}
class Play {
public:
    Play(Decoder& decoder, const std::string& path) : decoder_(decoder), path_(path) {}
    int run();

private:
    void decodeInSilence();
    void draw(bool finished);
    void obey(const Command& command);

    Decoder& decoder_;
    const std::string& path_;
    AudioOutput output_;
    bool heard_ = false, paused_ = false, decoded_ = false, drawing_ = false;
    int width_ = 0, height_ = 0;
    std::vector<std::string> header_;
    BlockPainter painter_;
    PatternText pattern_;
    PlayState state_;
    // Without a device the module is decoded all the same, in step with the time played,
    // so that the progress line, the pattern and the meters move as they would.
    std::vector<int16_t> silence_ = std::vector<int16_t>(2 * 4096);
    uint64_t silentFrames_ = 0;
    Clock::duration played_{};  // neither a pause nor a stop (Ctrl-Z) counts
};

void Play::decodeInSilence() {
    const double seconds = std::chrono::duration<double>(played_).count();
    const auto due = static_cast<uint64_t>(seconds * Decoder::sampleRate);
    while (!decoded_ && silentFrames_ < due) {
        const size_t wanted = std::min<uint64_t>(due - silentFrames_, silence_.size() / 2);
        const size_t got = decoder_.render(silence_.data(), wanted);
        silentFrames_ += got;
        decoded_ = got < wanted;
    }
}

void Play::draw(bool finished) {
    {
        AudioOutput::Lock lock(output_);
        const int channels = decoder_.info().channels;
        state_.seconds = decoder_.info().seconds;
        state_.position = finished ? state_.seconds : decoder_.positionSeconds();
        state_.levels = finished ? std::vector<float>(static_cast<size_t>(channels), 0.0f) : decoder_.channelLevels();
        state_.muted.clear();
        for (int channel = 0; channel < channels; ++channel) state_.muted.push_back(decoder_.muted(channel));
        state_.at = decoder_.patternPosition();
        pattern_.update(decoder_, state_.at.pattern, state_.at.rows, width_);
    }
    state_.paused = paused_;
    state_.gainDecibels = decoder_.gain();
    state_.subsong = decoder_.subsong();
    state_.subsongs = decoder_.info().subsongs;
    state_.pattern = &pattern_;
    state_.linesAbove = rowsOf(header_, width_);
    print(painter_.repaint(blockLines(state_, width_, height_)));
}

void Play::obey(const Command& command) {
    AudioOutput::Lock lock(output_);
    const double position = decoder_.positionSeconds(), seconds = decoder_.info().seconds;
    switch (command.action) {
        case Action::pause:
            paused_ = !paused_;
            output_.pause(paused_);
            break;
        case Action::seekBack:
            decoder_.seekTo(std::max(position - seekSeconds, 0.0));
            output_.moved();
            break;
        case Action::seekOn:
            // Never past the end: an arrow does not end the module.
            if (position + seekSeconds < seconds) decoder_.seekTo(position + seekSeconds);
            output_.moved();
            break;
        case Action::louder: decoder_.setGain(std::min(decoder_.gain() + gainStep, highestGain)); break;
        case Action::softer: decoder_.setGain(std::max(decoder_.gain() - gainStep, lowestGain)); break;
        case Action::mute: decoder_.setMuted(command.channel, !decoder_.muted(command.channel)); break;
        case Action::subsongBefore:
        case Action::subsongAfter: {
            const int subsong = decoder_.subsong() + (command.action == Action::subsongAfter ? 1 : -1);
            if (subsong < 0 || subsong >= decoder_.info().subsongs) break;
            decoder_.selectSubsong(subsong);
            decoded_ = false;
            output_.moved();
            break;
        }
        case Action::none:
        case Action::end: break;
    }
}

int Play::run() {
    std::string reason;
    heard_ = output_.open(decoder_, reason);
    terminalSize(width_, height_);
    const std::string notice = heard_ ? "" : noDeviceNotice(reason, isatty(STDOUT_FILENO) ? width_ : 200);

    TerminalModes terminal;
    drawing_ = isatty(STDOUT_FILENO);
    std::string header;
    header_ = headerLines(decoder_.info(), path_, notice);
    for (const std::string& line : header_) header += line + "\n";
    print(header);

    KeyReader keys;
    Clock::time_point lastTick = Clock::now(), lastDrawn{};
    for (;;) {
        const Clock::time_point now = Clock::now();
        // A stop (Ctrl-Z) ends while the loop waits: the time it took is not played.
        const bool continued = TerminalModes::takeContinued();
        if (!paused_ && !continued) played_ += now - lastTick;
        lastTick = now;
        if (!heard_ && !paused_) decodeInSilence();
        const bool finished = heard_ ? output_.finished() : decoded_;
        if (drawing_ && (finished || continued || now - lastDrawn >= redrawInterval)) {
            int width = 0, height = 0;
            terminalSize(width, height);
            // A new size is drawn afresh from the top: the block drawn for the old one would
            // otherwise stay above the new, the terminal having cut or scrolled it.
            if (width != width_ || height != height_) {
                print("\x1b[H\x1b[2J" + header);
                painter_.restart();
            } else if (continued) {
                painter_.restart();
            }
            width_ = width;
            height_ = height;
            draw(finished);
            lastDrawn = now;
        }
        if (finished) break;
        const auto wait =
            std::clamp<Clock::duration>(drawing_ ? lastDrawn + redrawInterval - Clock::now() : redrawInterval,
                                        Clock::duration::zero(), redrawInterval);
        const Command command =
            commandOf(keys.next(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count())));
        if (command.action == Action::end) break;
        if (command.action != Action::none) obey(command);
    }
    if (!drawing_) {
        AudioOutput::Lock lock(output_);
        print("  " + clockText(decoder_.positionSeconds()) + " / " + clockText(decoder_.info().seconds) + "\n");
    }
    return 0;
}

}  // namespace

int playInTerminal(Decoder& decoder, const std::string& path) {
    Play play(decoder, path);
    return play.run();
}

}  // namespace player
