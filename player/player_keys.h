// quorvista-play's keys: what one key asks of the player, wherever the player runs (a
// terminal, or the page's worklet).
#pragma once

#include <cstdint>
#include <vector>

#include "player/decoder.h"

namespace player {

// How far one key moves the play and the volume.
constexpr double seekSeconds = 5;
constexpr int gainStep = 3, lowestGain = -30, highestGain = 6;  // decibels

enum class Action {
    none,
    end,
    pause,
    seekBack,
    seekOn,
    louder,
    softer,
    mute,
    cursorBefore,
    cursorAfter,
    muteCursor,
    soloCursor,
    unmuteAll,
    loop,
    texts,
    textsUp,
    textsDown,
    textsTop,
    subsongBefore,
    subsongAfter
};

struct Command {
    Action action = Action::none;
    int channel = 0;  // for mute
};

// The PC's codes of one key: 0 and a scan code for the arrows and page keys.
Command commandOf(const std::vector<uint8_t>& codes);

// The channel alone heard, or, when it is so already, every channel heard again.
void solo(Decoder& decoder, int channel);

}  // namespace player
