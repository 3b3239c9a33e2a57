#include "player/key_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The reader's standard input is a terminal of the test's own (raw, as the player sets it),
// into which the test types; standard input comes back at the end.
class TypedTerminal {
public:
    TypedTerminal() {
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        termios modes = {};
        tcgetattr(slave_, &modes);
        cfmakeraw(&modes);
        tcsetattr(slave_, TCSANOW, &modes);
        saved_ = dup(STDIN_FILENO);
        dup2(slave_, STDIN_FILENO);
    }
    ~TypedTerminal() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        close(slave_);
        close(master_);
    }
    TypedTerminal(const TypedTerminal&) = delete;
    TypedTerminal& operator=(const TypedTerminal&) = delete;

    void type(const std::string& bytes) {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // through the terminal
    }
    int waiting() const {
        int count = 0;
        ioctl(STDIN_FILENO, FIONREAD, &count);
        return count;
    }

private:
    int master_ = -1, slave_ = -1, saved_ = -1;
};

using Codes = std::vector<uint8_t>;

// What a terminal sends, all at once or a person's gap apart, and the keys read from it:
// each next() gives one key; what is left waiting is for whoever reads after the player.
TEST(KeyReader, TellsTheEscKeyFromAKeysSequence) {
    const struct {
        std::vector<std::string> typed;  // each piece typed 0.15 s after the one before
        std::vector<Codes> keys;
        int leftWaiting;
    } cases[] = {
        {{"\x1b[A"}, {{0, 72}}, 0},
        {{"\x1b[D"}, {{0, 75}}, 0},
        {{"\x1bOC"}, {{0, 77}}, 0},
        {{"\x1b[5~"}, {{0, 73}}, 0},
        {{"\x1b[6~"}, {{0, 81}}, 0},
        {{"\x1b"}, {{27}}, 0},
        // Esc Esc at once: the first is the Esc key, the second stays for the system.
        {{"\x1b\x1b"}, {{27}}, 1},
        // Esc and a letter at once: the Esc key, the letter left.
        {{"\x1bq"}, {{27}}, 1},
        // A person's Esc, then an arrow: two keys.
        {{"\x1b", "\x1b[C"}, {{27}, {0, 77}}, 0},
        {{"q"}, {{'q'}}, 0},
        {{" "}, {{' '}}, 0},
        {{"+-"}, {{'+'}, {'-'}}, 0},
        {{"\xc3\xa9"}, {{130}}, 0},  // é, code page 437's 130
    };
    for (const auto& c : cases) {
        TypedTerminal terminal;
        player::KeyReader reader;
        std::vector<Codes> read;
        for (const std::string& part : c.typed) {
            terminal.type(part);
            while (read.size() < c.keys.size()) {
                const Codes codes = reader.next(0);
                if (codes.empty()) break;
                read.push_back(codes);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        const std::string name = ::testing::PrintToString(c.typed);
        EXPECT_EQ(read, c.keys) << name;
        EXPECT_EQ(terminal.waiting(), c.leftWaiting) << name;
    }
}

TEST(KeyReader, WaitsForAKeyAndGivesNoneWhenNoneCame) {
    TypedTerminal terminal;
    player::KeyReader reader;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(reader.next(100).empty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
}

}  // namespace
