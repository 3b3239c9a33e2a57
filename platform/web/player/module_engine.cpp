// The page's player in its AudioWorklet: quorvista-play's decoder, keys and screen over one
// module at a time. The worklet asks for blocks of sound, hands over the bytes of the keys
// the page's terminal sent, and shows the screen text it is given.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "player/decoder.h"
#include "player/player_keys.h"
#include "player/player_screen.h"
#include "terminal/input_decoder.h"

namespace {

constexpr int width = 80, height = 25;

struct Play {
    player::Decoder decoder;
    player::HeaderFacts facts;
    std::vector<std::string> header, texts;
    player::BlockPainter painter;
    player::PatternText pattern;
    bool paused = false, finished = false, ended = false;
    bool looping = false, showTexts = false, headerChanged = false;
    int cursor = 0, textsFrom = 0;
    std::string text;  // the last screen text asked for
};

std::unique_ptr<Play> play;

void moveToSubsong(int subsong) {
    player::Decoder& decoder = play->decoder;
    if (subsong < 0 || subsong >= decoder.info().subsongs) return;
    // While all play in turn, the play goes on from that one's start.
    if (decoder.subsong() == player::Decoder::allSubsongs) {
        decoder.seekTo(decoder.subsongStart(subsong));
    } else {
        decoder.selectSubsong(subsong);
        play->headerChanged = true;  // its own length
    }
}

void obey(const player::Command& command) {
    using player::Action;
    player::Decoder& decoder = play->decoder;
    const double position = decoder.positionSeconds(), seconds = decoder.info().seconds;
    const int channels = decoder.info().channels;
    switch (command.action) {
        case Action::end: play->ended = true; break;
        case Action::pause: play->paused = !play->paused; break;
        case Action::seekBack: decoder.seekTo(std::max(position - player::seekSeconds, 0.0)); break;
        case Action::seekOn:
            // Never past the end: an arrow does not end the module.
            if (position + player::seekSeconds < seconds) decoder.seekTo(position + player::seekSeconds);
            break;
        case Action::louder: decoder.setGain(std::min(decoder.gain() + player::gainStep, player::highestGain)); break;
        case Action::softer: decoder.setGain(std::max(decoder.gain() - player::gainStep, player::lowestGain)); break;
        case Action::mute: decoder.setMuted(command.channel, !decoder.muted(command.channel)); break;
        case Action::cursorBefore: play->cursor = std::max(play->cursor - 1, 0); break;
        case Action::cursorAfter: play->cursor = std::min(play->cursor + 1, std::max(channels - 1, 0)); break;
        case Action::muteCursor: decoder.setMuted(play->cursor, !decoder.muted(play->cursor)); break;
        case Action::soloCursor: player::solo(decoder, play->cursor); break;
        case Action::unmuteAll:
            for (int channel = 0; channel < channels; ++channel) decoder.setMuted(channel, false);
            break;
        case Action::loop:
            play->looping = !play->looping;
            decoder.setRepeat(play->looping ? -1 : play->facts.repeat);
            break;
        case Action::texts: play->showTexts = !play->showTexts; break;
        case Action::textsUp: play->textsFrom = std::max(play->textsFrom - 1, 0); break;
        case Action::textsDown:
            play->textsFrom = std::min(play->textsFrom + 1, std::max(static_cast<int>(play->texts.size()) - 1, 0));
            break;
        case Action::textsTop: play->textsFrom = 0; break;
        case Action::subsongBefore: moveToSubsong(decoder.playingSubsong() - 1); break;
        case Action::subsongAfter: moveToSubsong(decoder.playingSubsong() + 1); break;
        case Action::none: break;
    }
}

}  // namespace

extern "C" {

// False, with the reason as the screen text, when the bytes are no module libopenmpt plays.
EMSCRIPTEN_KEEPALIVE bool engineOpen(const char* bytes, int size, const char* name) {
    play = std::make_unique<Play>();
    play->facts.path = name;
    play->facts.width = width;
    std::string error;
    if (!play->decoder.open(std::string(bytes, static_cast<size_t>(size)), error)) {
        play->text = "  " + play->facts.path + ": " + error + "\r\n";
        return false;
    }
    play->header = player::headerLines(play->decoder.info(), play->facts);
    play->texts = player::moduleTexts(play->decoder.info());
    return true;
}

EMSCRIPTEN_KEEPALIVE int engineSampleRate() { return player::Decoder::sampleRate; }

// Up to the frames as float stereo pairs; fewer once the module has played through.
EMSCRIPTEN_KEEPALIVE int engineRender(int frames, float* stereo) {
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
    if (!keys.codes.empty()) obey(player::commandOf(keys.codes));
}

// 1 once the listener has left, 2 once the module has played through, else 0.
EMSCRIPTEN_KEEPALIVE int engineEnd() { return !play ? 1 : play->ended ? 1 : play->finished ? 2 : 0; }

// The text that brings the terminal to the player's screen: with whole, from a cleared one.
EMSCRIPTEN_KEEPALIVE const char* engineScreen(bool whole) {
    if (!play) return "";
    if (play->header.empty()) return play->text.c_str();
    player::Decoder& decoder = play->decoder;
    play->text.clear();
    if (whole || play->headerChanged) {
        play->header = player::headerLines(decoder.info(), play->facts);
        play->text = "\x1b[0m\x1b[H\x1b[2J";
        for (const std::string& line : play->header) play->text += line + "\n";
        play->painter.restart();
        play->headerChanged = false;
    }
    player::PlayState state;
    const int channels = decoder.info().channels;
    const bool finished = play->finished;
    state.seconds = decoder.info().seconds;
    state.position = finished ? state.seconds : decoder.positionSeconds();
    state.levels = finished ? std::vector<float>(static_cast<size_t>(channels), 0.0f) : decoder.channelLevels();
    for (int channel = 0; channel < channels; ++channel) state.muted.push_back(decoder.muted(channel));
    // Once ended, libopenmpt stands at the start again: the screen keeps where the play stopped.
    state.at = finished ? decoder.lastPlayed() : decoder.patternPosition();
    state.subsong = decoder.playingSubsong();
    play->pattern.update(decoder, state.at.pattern, state.at.rows, width, play->cursor);
    state.paused = play->paused;
    state.looping = play->looping;
    state.cursor = play->cursor;
    state.gainDecibels = decoder.gain();
    state.subsongs = decoder.info().subsongs;
    state.pattern = &play->pattern;
    state.texts = play->showTexts ? &play->texts : nullptr;
    state.textsFrom = play->textsFrom;
    state.linesAbove = player::rowsOf(play->header, width);
    play->text += play->painter.repaint(player::blockLines(state, width, height));
    return play->text.c_str();
}

EMSCRIPTEN_KEEPALIVE void engineClose() { play.reset(); }

int main() { return 0; }
}
