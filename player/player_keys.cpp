/*
 * Turns the bytes of one key into a Command and carries out the solo key on the decoder's mutes.
 * commandOf keeps no state and touches no decoder; the caller applies what it returns.
 */
#include "player/player_keys.h"

#include "terminal/scan_codes.h"

namespace player {

// Two bytes count as a key when the first is 0. An empty list, a longer one or an unknown key
// gives Action::none.
Command commandOf(const std::vector<uint8_t>& codes) {
    if (codes.size() == 2 && codes[0] == 0) {
        switch (codes[1]) {
            case host::scanCode::left: return {Action::seekBack};
            case host::scanCode::right: return {Action::seekOn};
            case host::scanCode::pageUp: return {Action::subsongBefore};
            case host::scanCode::pageDown: return {Action::subsongAfter};
            case host::scanCode::up: return {Action::textsUp};
            case host::scanCode::down: return {Action::textsDown};
            case host::scanCode::home: return {Action::textsTop};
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
    // Channels count from 0: '3' gives channel 2, and '0' below stands for the tenth, channel 9.
    if (code >= '1' && code <= '9') return {Action::mute, code - '1'};
    if (code == '0') return {Action::mute, 9};
    if (code == '<' || code == ',') return {Action::cursorBefore};
    if (code == '>' || code == '.') return {Action::cursorAfter};
    if (code == 'm' || code == 'M') return {Action::muteCursor};
    if (code == 's' || code == 'S') return {Action::soloCursor};
    if (code == 'u' || code == 'U') return {Action::unmuteAll};
    if (code == 'l' || code == 'L') return {Action::loop};
    if (code == 't' || code == 'T') return {Action::texts};
    return {};
}

void solo(Decoder& decoder, int channel) {
    const int channels = decoder.info().channels;
    // Whether the channel is heard alone must be settled before any mute changes. With 4 channels
    // all heard, solo of channel 2 mutes 0, 1 and 3; a second solo finds it alone and unmutes all.
    bool alone = !decoder.muted(channel);
    for (int other = 0; other < channels; ++other) alone = alone && (other == channel || decoder.muted(other));
    for (int other = 0; other < channels; ++other) decoder.setMuted(other, !alone && other != channel);
}

}  // namespace player
