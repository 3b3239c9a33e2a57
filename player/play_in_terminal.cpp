/*
 * Runs one play from the header to the last frame in a single loop that counts the time played,
 * redraws the screen and waits for a key. The caller's decoder feeds the sound output or, without
 * a device, decodeInSilence, and the keys act on that same decoder, so obey holds the output's
 * lock throughout and draw while it gathers the position, levels and pattern. The header is
 * printed once and the block below it repainted in place; a new size or a changed header clears
 * the screen and starts both again. The loop ends when the sound or the silent decoding has
 * finished, or on the end key.
 */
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
#include "player/player_keys.h"
#include "player/player_screen.h"
#include "player/printable_text.h"
#include "player/terminal_modes.h"

namespace player {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto redrawInterval = 40ms;  // 25 redraws a second at most

// Both sides must be above zero, since a terminal may report 0 x 0; otherwise, and when stdout is
// no terminal, 80 x 24 is taken.
void terminalSize(int& width, int& height) {
    winsize size = {};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    width = known ? size.ws_col : 80;
    height = known ? size.ws_row : 24;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The flush matters because a repaint ends in a cursor move and not in a line end, which a
// line-buffered stdout would hold back.
void print(const std::string& utf8) {
    const std::string text = inCharacterSet(utf8, nl_langinfo(CODESET));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Holds the decoder by reference, so the decoder must outlive it. facts_ is a copy because the
// width and the notice are filled in here.
class Play {
public:
    Play(Decoder& decoder, const HeaderFacts& facts) : decoder_(decoder), facts_(facts), repeat_(facts.repeat) {}
    int run();

private:
    void decodeInSilence();
    void makeHeader();
    void draw(bool finished);
    void obey(const Command& command);
    void moveToSubsong(int subsong);

    Decoder& decoder_;
    HeaderFacts facts_;
    const int repeat_;  // as asked for; the loop key plays on for ever instead
    AudioOutput output_;
    bool heard_ = false, paused_ = false, decoded_ = false, drawing_ = false;
    bool looping_ = false, showTexts_ = false, headerChanged_ = false;
    int width_ = 0, height_ = 0, cursor_ = 0, textsFrom_ = 0;
    std::vector<std::string> header_, texts_;
    BlockPainter painter_;
    PatternText pattern_;
    PlayState state_;
    // Without a device the module is decoded all the same, in step with the time played,
    // so that the progress line, the pattern and the meters move as they would.
    std::vector<int16_t> silence_ = std::vector<int16_t>(2 * 4096);
    uint64_t silentFrames_ = 0;
    Clock::duration played_{};  // neither a pause nor a stop (Ctrl-Z) counts
};

// Compares the frames due since the start with those already rendered, so rounding does not add up
// from call to call. A seek needs no correction here: silentFrames_ counts what was rendered, not
// where the module stands.
void Play::decodeInSilence() {
    const double seconds = std::chrono::duration<double>(played_).count();
    const auto due = static_cast<uint64_t>(seconds * Decoder::sampleRate);
    while (!decoded_ && silentFrames_ < due) {
        // At most 4096 frames at a time, as silence_ holds two samples for each: 10000 frames due
        // are rendered as 4096, 4096 and 1808. Fewer frames than wanted mean the end.
        const size_t wanted = std::min<uint64_t>(due - silentFrames_, silence_.size() / 2);
        const size_t got = decoder_.render(silence_.data(), wanted);
        silentFrames_ += got;
        decoded_ = got < wanted;
    }
}

void Play::makeHeader() {
    facts_.width = width_;
    header_ = headerLines(decoder_.info(), facts_);
}

// Gathers the state under the lock, so that position, levels and pattern belong to the same
// moment, then formats and prints without it. When finished, the time stands at the full length
// and the meters at zero.
void Play::draw(bool finished) {
    {
        AudioOutput::Lock lock(output_);
        const int channels = decoder_.info().channels;
        state_.seconds = decoder_.info().seconds;
        state_.position = finished ? state_.seconds : decoder_.positionSeconds();
        state_.levels = finished ? std::vector<float>(static_cast<size_t>(channels), 0.0f) : decoder_.channelLevels();
        state_.muted.clear();
        for (int channel = 0; channel < channels; ++channel) state_.muted.push_back(decoder_.muted(channel));
        // Once ended, libopenmpt stands at the start again: the screen keeps where the play stopped.
        state_.at = finished ? decoder_.lastPlayed() : decoder_.patternPosition();
        state_.subsong = decoder_.playingSubsong();
        pattern_.update(decoder_, state_.at.pattern, state_.at.rows, width_, cursor_);
    }
    state_.paused = paused_;
    state_.looping = looping_;
    state_.cursor = cursor_;
    state_.gainDecibels = decoder_.gain();
    state_.subsongs = decoder_.info().subsongs;
    state_.pattern = &pattern_;
    state_.texts = showTexts_ ? &texts_ : nullptr;
    state_.textsFrom = textsFrom_;
    // Counted in screen rows and not in lines, since a long path or title may wrap; blockLines
    // takes these rows off the height.
    state_.linesAbove = rowsOf(header_, width_);
    print(painter_.repaint(blockLines(state_, width_, height_)));
}

// Expects the output's lock to be held, as obey does. The subsong before the first (-1) and the
// one after the last are dropped here, so callers need not check.
void Play::moveToSubsong(int subsong) {
    if (subsong < 0 || subsong >= decoder_.info().subsongs) return;
    // While all play in turn, the play goes on from that one's start.
    if (decoder_.subsong() == Decoder::allSubsongs) {
        decoder_.seekTo(decoder_.subsongStart(subsong));
    } else {
        decoder_.selectSubsong(subsong);
        headerChanged_ = true;  // its own length
    }
    // Silent decoding may have reached the end of the old place; it has to go on from the new one.
    decoded_ = false;
    output_.moved();
}

void Play::obey(const Command& command) {
    // Held for the whole command, so that the position read here is still the one a seek starts
    // from.
    AudioOutput::Lock lock(output_);
    const double position = decoder_.positionSeconds(), seconds = decoder_.info().seconds;
    const int channels = decoder_.info().channels;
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
        // Steps of 3 dB stop at the limits: from 5 dB the next step gives 6 and not 8.
        case Action::louder: decoder_.setGain(std::min(decoder_.gain() + gainStep, highestGain)); break;
        case Action::softer: decoder_.setGain(std::max(decoder_.gain() - gainStep, lowestGain)); break;
        case Action::mute: decoder_.setMuted(command.channel, !decoder_.muted(command.channel)); break;
        case Action::cursorBefore: cursor_ = std::max(cursor_ - 1, 0); break;
        // With no channels the cursor stays at 0 instead of going to -1.
        case Action::cursorAfter: cursor_ = std::min(cursor_ + 1, std::max(channels - 1, 0)); break;
        case Action::muteCursor: decoder_.setMuted(cursor_, !decoder_.muted(cursor_)); break;
        case Action::soloCursor: solo(decoder_, cursor_); break;
        case Action::unmuteAll:
            for (int channel = 0; channel < channels; ++channel) decoder_.setMuted(channel, false);
            break;
        case Action::loop:
            looping_ = !looping_;
            decoder_.setRepeat(looping_ ? -1 : repeat_);
            break;
        case Action::texts: showTexts_ = !showTexts_; break;
        case Action::textsUp: textsFrom_ = std::max(textsFrom_ - 1, 0); break;
        case Action::textsDown:
            // The last text can be scrolled up to the top line but no further; with no texts the
            // offset stays 0.
            textsFrom_ = std::min(textsFrom_ + 1, std::max(static_cast<int>(texts_.size()) - 1, 0));
            break;
        case Action::textsTop: textsFrom_ = 0; break;
        case Action::subsongBefore: moveToSubsong(decoder_.playingSubsong() - 1); break;
        case Action::subsongAfter: moveToSubsong(decoder_.playingSubsong() + 1); break;
        case Action::none:
        case Action::end: break;
    }
}

int Play::run() {
    std::string reason;
    heard_ = output_.open(decoder_, reason);
    terminalSize(width_, height_);
    // The width has to be read before this, as the notice is cut to it. Output that goes to no
    // terminal gets room for 200 columns.
    const std::string notice = heard_ ? "" : noDeviceNotice(reason, isatty(STDOUT_FILENO) ? width_ : 200);

    TerminalModes terminal;
    drawing_ = isatty(STDOUT_FILENO);
    facts_.notice = notice;
    looping_ = repeat_ < 0;
    texts_ = moduleTexts(decoder_.info());
    makeHeader();
    print(joined(header_));

    KeyReader keys;
    Clock::time_point lastTick = Clock::now(), lastDrawn{};
    for (;;) {
        const Clock::time_point now = Clock::now();
        // A stop (Ctrl-Z) ends while the loop waits: the time it took is not played.
        const bool continued = TerminalModes::takeContinued();
        // The time since the last pass counts as played unless the play is paused or has just come
        // back from a stop; lastTick moves on in either case, so the skipped time is not added
        // later.
        if (!paused_ && !continued) played_ += now - lastTick;
        lastTick = now;
        if (!heard_ && !paused_) decodeInSilence();
        const bool finished = heard_ ? output_.finished() : decoded_;
        // The end is drawn without regard to the interval, so the last frame is shown before the
        // loop breaks below.
        if (drawing_ && (finished || continued || now - lastDrawn >= redrawInterval)) {
            int width = 0, height = 0;
            terminalSize(width, height);
            // A new size is drawn afresh from the top: the block drawn for the old one would
            // otherwise stay above the new, the terminal having cut or scrolled it.
            if (width != width_ || height != height_ || headerChanged_) {
                // Set before makeHeader, which lays the header out for width_.
                width_ = width;
                makeHeader();
                print("\x1b[H\x1b[2J" + joined(header_));
                painter_.restart();
                headerChanged_ = false;
            } else if (continued) {
                // After a stop the cursor may no longer be just below the old block, so the
                // painter must not move up from it.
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
    // Without a terminal no block was drawn; one line tells how far the play came.
    if (!drawing_) {
        AudioOutput::Lock lock(output_);
        print("  " + clockText(decoder_.positionSeconds()) + " / " + clockText(decoder_.info().seconds) + "\n");
    }
    return 0;
}

}  // namespace

int playInTerminal(Decoder& decoder, const HeaderFacts& facts) {
    Play play(decoder, facts);
    return play.run();
}

}  // namespace player
