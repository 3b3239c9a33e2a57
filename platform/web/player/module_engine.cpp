// The page's player in its AudioWorklet: quorvista-play's decoder and screen over one module
// at a time. The worklet asks for blocks of sound, hands over the bytes of the keys the page's
// terminal sent, and shows the screen text it is given.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "player/decoder.h"
#include "player/player_screen.h"
#include "terminal/input_decoder.h"
#include "terminal/scan_codes.h"

namespace {

constexpr int width = 80, height = 25;
constexpr double seekSeconds = 5;
constexpr int gainStep = 3, lowestGain = -30, highestGain = 6;  // decibels

enum class Action { none, end, pause, seekBack, seekOn, louder, softer, mute, subsongBefore, subsongAfter };

struct Command {
    Action action = Action::none;
    int channel = 0;  // for mute
};

// quorvista-play's keys, from the PC's codes of one key (0 and a scan code for the arrows
// and page keys).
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

struct Play {
    player::Decoder decoder;
    std::string name;
    std::vector<std::string> header;
    player::BlockPainter painter;
    player::PatternText pattern;
    bool paused = false, finished = false, ended = false;
    std::string text;  // the last screen text asked for
};

std::unique_ptr<Play> play;

void obey(const Command& command) {
    player::Decoder& decoder = play->decoder;
    const double position = decoder.positionSeconds(), seconds = decoder.info().seconds;
    switch (command.action) {
        case Action::end: play->ended = true; break;
        case Action::pause: play->paused = !play->paused; break;
        case Action::seekBack: decoder.seekTo(std::max(position - seekSeconds, 0.0)); break;
        case Action::seekOn:
            // Never past the end: an arrow does not end the module.
            if (position + seekSeconds < seconds) decoder.seekTo(position + seekSeconds);
            break;
        case Action::louder: decoder.setGain(std::min(decoder.gain() + gainStep, highestGain)); break;
        case Action::softer: decoder.setGain(std::max(decoder.gain() - gainStep, lowestGain)); break;
        case Action::mute: decoder.setMuted(command.channel, !decoder.muted(command.channel)); break;
        case Action::subsongBefore:
        case Action::subsongAfter: {
            const int subsong = decoder.subsong() + (command.action == Action::subsongAfter ? 1 : -1);
            if (subsong >= 0 && subsong < decoder.info().subsongs) decoder.selectSubsong(subsong);
            break;
        }
        case Action::none: break;
    }
}

}  // namespace

extern "C" {

// False, with the reason as the screen text, when the bytes are no module libopenmpt plays.
EMSCRIPTEN_KEEPALIVE bool engineOpen(const char* bytes, int size, const char* name) {
    play = std::make_unique<Play>();
    play->name = name;
    std::string error;
    if (!play->decoder.open(std::string(bytes, static_cast<size_t>(size)), error)) {
        play->text = "  " + play->name + ": " + error + "\r\n";
        return false;
    }
    play->header = player::headerLines(play->decoder.info(), play->name, "");
    return true;
}

EMSCRIPTEN_KEEPALIVE int engineSampleRate() { return player::Decoder::sampleRate; }

// Up to the frames as 16-bit stereo pairs; fewer once the module has played through.
EMSCRIPTEN_KEEPALIVE int engineRender(int frames, int16_t* stereo) {
    if (!play || play->paused || play->finished) return 0;
    const size_t got = play->decoder.render(stereo, static_cast<size_t>(frames));
    if (got < static_cast<size_t>(frames)) play->finished = true;
    return static_cast<int>(got);
}

// The bytes the terminal sent for one key.
EMSCRIPTEN_KEEPALIVE void engineKey(const uint8_t* bytes, int size) {
    if (!play) return;
    host::InputDecoder keys(0);
    for (int i = 0; i < size; ++i) keys.feed(bytes[i]);
    keys.timeOut();
    if (!keys.codes.empty()) obey(commandOf(keys.codes));
}

// 1 once the listener has left, 2 once the module has played through, else 0.
EMSCRIPTEN_KEEPALIVE int engineEnd() { return !play ? 1 : play->ended ? 1 : play->finished ? 2 : 0; }

// The text that brings the terminal to the player's screen: with whole, from a cleared one.
EMSCRIPTEN_KEEPALIVE const char* engineScreen(bool whole) {
    if (!play) return "";
    if (play->header.empty()) return play->text.c_str();
    player::Decoder& decoder = play->decoder;
    play->text.clear();
    if (whole) {
        play->text = "\x1b[0m\x1b[H\x1b[2J";
        for (const std::string& line : play->header) play->text += line + "\n";
        play->painter.restart();
    }
    player::PlayState state;
    const int channels = decoder.info().channels;
    state.seconds = decoder.info().seconds;
    state.position = play->finished ? state.seconds : decoder.positionSeconds();
    state.levels = play->finished || play->paused ? std::vector<float>(static_cast<size_t>(channels), 0.0f)
                                                  : decoder.channelLevels();
    for (int channel = 0; channel < channels; ++channel) state.muted.push_back(decoder.muted(channel));
    state.at = decoder.patternPosition();
    play->pattern.update(decoder, state.at.pattern, state.at.rows, width);
    state.paused = play->paused;
    state.gainDecibels = decoder.gain();
    state.subsong = decoder.subsong();
    state.subsongs = decoder.info().subsongs;
    state.pattern = &play->pattern;
    state.linesAbove = player::rowsOf(play->header, width);
    play->text += play->painter.repaint(player::blockLines(state, width, height));
    return play->text.c_str();
}

EMSCRIPTEN_KEEPALIVE void engineClose() { play.reset(); }

int main() { return 0; }
}
