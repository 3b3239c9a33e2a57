// A player ends on a key, and a person's next key (Esc, to end random play) comes 0.1 to
// 0.5 s later: the first look for a waiting key after a player's run waits that long for one,
// on every platform and in every front-end a person types on. A key read ends it at once.
#pragma once

namespace platform {

constexpr unsigned graceAfterPlayerMilliseconds = 500;

}  // namespace platform
