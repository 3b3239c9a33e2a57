#include "player/player_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Just enough of a terminal to follow what the painter writes: printable text, CR, LF,
// cursor up and down (CSI n A, CSI n B) and erase to the end of the line (CSI K).
class LineTerminal {
public:
    void feed(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r') {
                column_ = 0;
            } else if (c == '\n') {
                ++row_;
                column_ = 0;
            } else if (c == '\x1b') {
                ASSERT_LT(i + 1, text.size());
                ASSERT_EQ(text[i + 1], '[');
                size_t end = i + 2;
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
                ASSERT_LT(end, text.size());
                const int count = end > i + 2 ? std::atoi(text.substr(i + 2, end - i - 2).c_str()) : 1;
                if (text[end] == 'A')
                    row_ -= count;
                else if (text[end] == 'B')
                    row_ += count;
                else if (text[end] == 'K')
                    line().resize(std::min(line().size(), column_));
                else
                    FAIL() << "unexpected sequence " << text.substr(i, end - i + 1);
                ASSERT_GE(row_, 0);
                i = end;
            } else {
                ASSERT_GE(static_cast<unsigned char>(c), 0x20) << "a control character";
                std::string& current = line();
                if (current.size() <= column_) current.resize(column_ + 1, ' ');
                current[column_++] = c;
            }
        }
    }
    std::vector<std::string> rows;
    int row() const { return row_; }

private:
    std::string& line() {
        if (rows.size() <= static_cast<size_t>(row_)) rows.resize(static_cast<size_t>(row_) + 1);
        return rows[static_cast<size_t>(row_)];
    }
    int row_ = 0;
    size_t column_ = 0;
};

TEST(BlockPainter, RewritesOnlyTheLinesThatChangedAndEndsBelowTheBlock) {
    player::BlockPainter painter;
    LineTerminal terminal;
    terminal.feed("header\n");
    terminal.feed(painter.repaint({"progress 0", "keys", "meters 0"}));
    EXPECT_EQ(terminal.row(), 4);
    EXPECT_EQ(painter.repaint({"progress 0", "keys", "meters 0"}), "") << "nothing changed, nothing drawn";

    const std::string update = painter.repaint({"progress 1", "keys", "meters"});
    EXPECT_EQ(update.find("keys"), std::string::npos) << "an unchanged line is not redrawn";
    terminal.feed(update);
    EXPECT_EQ(terminal.rows, (std::vector<std::string>{"header", "progress 1", "keys", "meters"}));
    EXPECT_EQ(terminal.row(), 4);

    painter.restart();
    terminal.feed(painter.repaint({"again", "keys", "meters"}));
    EXPECT_EQ(terminal.rows.size(), 7u) << "after a restart the block is drawn anew below";
    EXPECT_EQ(terminal.row(), 7);
}

TEST(PlayerScreen, BlockFitsTheTerminal) {
    const struct {
        int width, height, channels;
        size_t lines;  // progress, keys, meter rows
    } cases[] = {{80, 24, 4, 2 + 1},   {80, 24, 32, 2 + 8}, {40, 24, 4, 2 + 2}, {20, 24, 4, 2 + 4},
                 {200, 50, 64, 2 + 7}, {80, 8, 64, 2 + 4},  {10, 3, 4, 2 + 1}};
    for (const auto& c : cases) {
        player::PlayState state;
        state.position = 61.5;
        state.seconds = 185;
        state.paused = true;
        state.levels.assign(static_cast<size_t>(c.channels), 1.0f);
        const auto lines = player::blockLines(state, c.width, c.height);
        EXPECT_EQ(lines.size(), c.lines) << c.width << "x" << c.height << ", " << c.channels << " channels";
        for (const std::string& line : lines) EXPECT_LT(static_cast<int>(line.size()), std::max(c.width, 21)) << line;
        if (c.width >= 40) {
            EXPECT_NE(lines[0].find("1:01 / 3:05"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("paused"), std::string::npos) << lines[0];
        }
        if (c.width >= 80) {
            EXPECT_NE(lines[1].find("Esc Esc ends random play"), std::string::npos) << lines[1];
        }
    }
}

TEST(PlayerScreen, ProgressAndMetersFollowTheState) {
    player::PlayState state;
    state.seconds = 100;
    state.position = 25;
    state.levels = {0.0f, 0.5f, 1.0f, 0.25f};
    const auto lines = player::blockLines(state, 80, 24);
    const size_t open = lines[0].find('['), close = lines[0].find(']');
    ASSERT_NE(open, std::string::npos);
    const std::string progress = lines[0].substr(open + 1, close - open - 1);
    EXPECT_NEAR(static_cast<double>(std::count(progress.begin(), progress.end(), '#')) / progress.size(), 0.25, 0.02);
    EXPECT_EQ(lines[0].find("paused"), std::string::npos);
    EXPECT_EQ(lines[2], "   1 [            ]  2 [######      ]  3 [############]  4 [###         ]");
}

TEST(PlayerScreen, HeaderShowsTheModuleWithoutItsControlCharacters) {
    player::ModuleInfo info;
    info.title = "Evil\x1b]0;pwned\x07";
    info.sampleNames = {"kick", "snare\r\x1b[2J"};
    info.seconds = 125;
    info.channels = 4;
    const auto lines = player::headerLines(info, "/mods/\x1b[31mred.mod", "No audio device");
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_EQ(all,
              "\n"
              "  Module:  /mods/?[31mred.mod\n"
              "  Title:   Evil?]0;pwned?\n"
              "  Samples:  1 kick\n"
              "            2 snare??[2J\n"
              "  Length:  2:05   Channels: 4\n"
              "  No audio device\n"
              "\n");
}

TEST(PlayerScreen, TheNoDeviceNoticeFitsOnOneLine) {
    const std::string reason = "ALSA: Couldn't open audio device: No such file or directory";
    EXPECT_EQ(player::noDeviceNotice(reason, 200), "No audio device (" + reason + "): playing on in silence.");
    for (int width : {80, 60, 40, 10}) {
        const std::string notice = player::noDeviceNotice(reason + " \xC3\xA9\xC3\xA9\xC3\xA9\x1b[2J", width);
        EXPECT_LE(static_cast<int>(notice.size()), std::max(width - 3, 45)) << notice;
        EXPECT_EQ(notice.rfind("No audio device (", 0), 0u) << notice;
        EXPECT_NE(notice.find("): playing on in silence."), std::string::npos) << notice;
        EXPECT_EQ(notice.find('\x1b'), std::string::npos);
    }
    EXPECT_EQ(player::noDeviceNotice(reason, 80),
              "No audio device (ALSA: Couldn't open audio device...): playing on in silence.");
}

}  // namespace
