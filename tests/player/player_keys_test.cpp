/*
 * Checks the player's key map from raw terminal bytes to commands: a table pairs byte strings with
 * the action each should give, and every string goes through a fresh input decoder and then
 * player::commandOf. Decoding and mapping are thus tested as one path, and a key without a meaning
 * has to come out as Action::none.
 */
#include "player/player_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/input_decoder.h"

namespace {

using player::Action;

// What a key asks of the player, from the bytes a terminal sends for it, as both the terminal
// player and the page's worklet decode them.
player::Command commandOfBytes(const std::string& bytes) {
    host::InputDecoder keys(0);
    for (char byte : bytes) keys.feed(static_cast<uint8_t>(byte));
    // ESC alone is a key, but it is also the first byte of the arrow sequences, so the decoder has
    // to be told that no more bytes follow before its codes are read.
    keys.timeOut();
    return player::commandOf(keys.codes);
}

TEST(PlayerKeys, EachKeyAsksForItsAction) {
    const struct {
        std::string bytes;
        Action action;
        int channel;
    } cases[] = {
        {"\x1b", Action::end, 0},
        {"q", Action::end, 0},
        {"Q", Action::end, 0},
        {" ", Action::pause, 0},
        {"\x1b[D", Action::seekBack, 0},
        {"\x1b[C", Action::seekOn, 0},
        {"+", Action::louder, 0},
        {"=", Action::louder, 0},
        {"-", Action::softer, 0},
        {"_", Action::softer, 0},
        {"1", Action::mute, 0},
        {"9", Action::mute, 8},
        {"0", Action::mute, 9},
        {"<", Action::cursorBefore, 0},
        {",", Action::cursorBefore, 0},
        {">", Action::cursorAfter, 0},
        {".", Action::cursorAfter, 0},
        {"m", Action::muteCursor, 0},
        {"M", Action::muteCursor, 0},
        {"s", Action::soloCursor, 0},
        {"S", Action::soloCursor, 0},
        {"u", Action::unmuteAll, 0},
        {"U", Action::unmuteAll, 0},
        {"l", Action::loop, 0},
        {"L", Action::loop, 0},
        {"t", Action::texts, 0},
        {"T", Action::texts, 0},
        {"\x1b[A", Action::textsUp, 0},
        {"\x1b[B", Action::textsDown, 0},
        {"\x1b[H", Action::textsTop, 0},
        {"[", Action::subsongBefore, 0},
        {"]", Action::subsongAfter, 0},
        {"\x1b[5~", Action::subsongBefore, 0},
        {"\x1b[6~", Action::subsongAfter, 0},
        {"x", Action::none, 0},
        {"\r", Action::none, 0},
        {"\x1b[F", Action::none, 0},
    };
    for (const auto& key : cases) {
        const player::Command command = commandOfBytes(key.bytes);
        EXPECT_EQ(command.action, key.action) << "bytes of " << key.bytes.size() << ": " << key.bytes.back();
        // Channels count from zero while the keys count from one: "1" gives 0, "9" gives 8, and
        // "0" stands for the tenth channel, 9. For other actions the table's 0 is a filler that is
        // not compared.
        if (key.action == Action::mute) {
            EXPECT_EQ(command.channel, key.channel) << key.bytes;
        }
    }
}

}  // namespace
