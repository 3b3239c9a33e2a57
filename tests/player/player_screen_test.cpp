/*
 * Tests what the player draws as plain strings: the block of progress, status, keys, meters and
 * pattern rows, the header above it, the list of module texts and the notice for a missing device.
 * Many tests fill a PlayState or ModuleInfo by hand and compare the lines returned. The pattern
 * tests open a generated module through PatternCase, which seeks the decoder, refreshes the
 * pattern text and then asks for the block; rows are compared with cells that libopenmpt formats
 * itself. The painter's output goes through LineTerminal, a small emulator whose rows show the
 * resulting screen.
 */
#include "player/player_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <libopenmpt/libopenmpt.hpp>

#include "linux_program/demo_collection/demo_collection.h"
#include "tests/player/module_fixture.h"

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
                // The ASSERT macros return from feed() alone: after a malformed sequence the rest
                // of that text stays unread, and the test goes on, already marked as failed.
                ASSERT_LT(i + 1, text.size());
                ASSERT_EQ(text[i + 1], '[');
                size_t end = i + 2;
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
                ASSERT_LT(end, text.size());
                // A sequence without digits moves by one. With "\x1b[12A" end stops at the A, the
                // substring is the two characters "12" and count is 12.
                const int count = end > i + 2 ? std::atoi(text.substr(i + 2, end - i - 2).c_str()) : 1;
                // The moves keep the column, so reaching the start of a line takes a CR as well.
                // For K the min keeps resize() from lengthening a row that ends before the cursor,
                // which would fill it with NUL characters.
                if (text[end] == 'A')
                    row_ -= count;
                else if (text[end] == 'B')
                    row_ += count;
                else if (text[end] == 'K')
                    line().resize(std::min(line().size(), column_));
                else
                    FAIL() << "unexpected sequence " << text.substr(i, end - i + 1);
                // line() turns row_ into an unsigned index, so a move above row 0 has to stop here
                // before it becomes a huge one.
                ASSERT_GE(row_, 0);
                // end is on the final letter, and the loop's own ++i steps past it.
                i = end;
            } else {
                // The cast lets bytes from 0x80 up pass where char is signed. Each byte advances
                // one column, so columns equal cells for ASCII text alone.
                ASSERT_GE(static_cast<unsigned char>(c), 0x20) << "a control character";
                std::string& current = line();
                // Writing beyond the end of a row, as after a cursor move, fills the gap with
                // spaces.
                if (current.size() <= column_) current.resize(column_ + 1, ' ');
                current[column_++] = c;
            }
        }
    }
    std::vector<std::string> rows;
    int row() const { return row_; }

private:
    std::string& line() {
        // A row comes into being when it is written or erased, not when LF or a move reaches it.
        // The empty row on which the cursor rests below a block is therefore missing from rows.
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
    // The header is row 0 and the block rows 1 to 3, so the cursor rests on row 4. Later updates
    // have to find the block from there and come back to it.
    EXPECT_EQ(terminal.row(), 4);
    EXPECT_EQ(painter.repaint({"progress 0", "keys", "meters 0"}), "") << "nothing changed, nothing drawn";

    // The last line gets shorter, from "meters 0" to "meters": without an erase the old " 0" would
    // stay on the screen and show up in rows.
    const std::string update = painter.repaint({"progress 1", "keys", "meters"});
    EXPECT_EQ(update.find("keys"), std::string::npos) << "an unchanged line is not redrawn";
    terminal.feed(update);
    EXPECT_EQ(terminal.rows, (std::vector<std::string>{"header", "progress 1", "keys", "meters"}));
    EXPECT_EQ(terminal.row(), 4);

    // After restart() all three lines are written, though two of them are the same as before. They
    // land in rows 4 to 6 and leave the old block in rows 1 to 3 as it was.
    painter.restart();
    terminal.feed(painter.repaint({"again", "keys", "meters"}));
    EXPECT_EQ(terminal.rows.size(), 7u) << "after a restart the block is drawn anew below";
    EXPECT_EQ(terminal.row(), 7);
}

// A header line longer than the terminal goes on in the rows below it: the block leaves it
// those rows too. A letter of several bytes is one cell.
TEST(PlayerScreen, HeaderRowsCountTheLinesThatWrap) {
    const std::string accented = "\xC3\xA9";
    // An empty line still takes a row, and 80 letters fill one row of 80 without opening a second.
    // 161 letters take 3 rows, which with the empty line makes 4. 78 letters and two accented ones
    // are 82 bytes but 80 cells, so one row; with 79 letters it is 81 cells and two rows.
    const struct {
        std::vector<std::string> lines;
        int width, rows;
    } cases[] = {{{"", "short", std::string(80, 'a')}, 80, 3},
                 {{std::string(81, 'a')}, 80, 2},
                 {{std::string(161, 'a'), ""}, 80, 4},
                 {{std::string(78, 'a') + accented + accented}, 80, 1},
                 {{std::string(79, 'a') + accented + accented}, 80, 2}};
    for (const auto& c : cases) EXPECT_EQ(player::rowsOf(c.lines, c.width), c.rows) << c.lines[0].size();
}

TEST(PlayerScreen, BlockFitsTheTerminal) {
    const struct {
        int width, height, channels;
        size_t lines;  // progress, where, three of keys, meter rows (narrower bars for more channels)
    } cases[] = {{80, 24, 4, 5 + 1},   {80, 24, 32, 5 + 4}, {40, 24, 4, 5 + 2}, {20, 24, 4, 5 + 2},
                 {200, 50, 64, 5 + 3}, {80, 8, 64, 5 + 2},  {10, 3, 4, 5 + 1}};
    for (const auto& c : cases) {
        player::PlayState state;
        // The fraction is dropped, not rounded: 61.5 s shows as 1:01. The length of 185 s shows as
        // 3:05.
        state.position = 61.5;
        state.seconds = 185;
        state.paused = true;
        state.levels.assign(static_cast<size_t>(c.channels), 1.0f);
        const auto lines = player::blockLines(state, c.width, c.height);
        EXPECT_EQ(lines.size(), c.lines) << c.width << "x" << c.height << ", " << c.channels << " channels";
        // A line stays at least one column short of the width. Below 21 columns the bound stops
        // shrinking, and lines of up to 20 characters are accepted.
        for (const std::string& line : lines) EXPECT_LT(static_cast<int>(line.size()), std::max(c.width, 21)) << line;
        if (c.width >= 40) {
            EXPECT_NE(lines[0].find("1:01 / 3:05"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("paused"), std::string::npos) << lines[0];
        }
        if (c.width >= 80) {
            EXPECT_NE(lines[4].find("Esc Esc ends random play"), std::string::npos) << lines[4];
            EXPECT_NE(lines[2].find("Left/Right: 5 s back/on"), std::string::npos) << lines[2];
        }
        // The 10x3 case is left out: the five fixed lines and one row of meters are kept even
        // where the terminal has fewer rows.
        if (c.height > 5) {
            EXPECT_LT(lines.size(), static_cast<size_t>(c.height)) << "the block fits in the rows";
        }
    }
}

TEST(PlayerScreen, ProgressAndMetersFollowTheState) {
    player::PlayState state;
    state.seconds = 100;
    state.position = 25;
    // A bar has twelve cells, so 0.5 fills 6, 1.0 fills 12 and 0.25 fills 3. muted is still empty
    // here, which counts as no channel muted.
    state.levels = {0.0f, 0.5f, 1.0f, 0.25f};
    const auto lines = player::blockLines(state, 80, 24);
    const size_t open = lines[0].find('['), close = lines[0].find(']');
    ASSERT_NE(open, std::string::npos);
    const std::string progress = lines[0].substr(open + 1, close - open - 1);
    // 25 s of 100 s is a quarter of the bar; the tolerance allows for rounding to whole cells.
    EXPECT_NEAR(static_cast<double>(std::count(progress.begin(), progress.end(), '#')) / progress.size(), 0.25, 0.02);
    EXPECT_EQ(lines[0].find("paused"), std::string::npos);
    EXPECT_EQ(lines[5], "  >1 [            ]  2 [######      ]  3 [############]  4 [###         ]");
    // The word takes the place of the bar at the same width, although channel 2 still has a level
    // of 0.5, so the columns beside it do not shift. The cursor counts from zero: 2 marks channel
    // 3.
    state.muted = {false, true, false, false};
    state.cursor = 2;
    EXPECT_EQ(player::blockLines(state, 80, 24)[5],
              "   1 [            ]  2 [   muted    ] >3 [############]  4 [###         ]");
}

TEST(PlayerScreen, TheStatusLineSaysWhereTheModuleIsAndHowItPlays) {
    player::PlayState state;
    state.seconds = 100;
    state.levels.assign(4, 0.0f);
    // Orders and rows come in as a position and a count but are shown against the last index: 3 of
    // 12 orders is "03/11" and row 5 of 64 is "05/63".
    state.at = {3, 12, 7, 5, 64, 6, 125};
    state.gainDecibels = -6;
    EXPECT_EQ(player::blockLines(state, 100, 24)[1],
              "  Order 03/11  Pattern 07  Row 05/63  Speed 6  Tempo 125  Volume -6 dB");
    state.gainDecibels = 3;
    // Unlike orders and rows, subsongs are shown counting from one: index 1 of 3 is "2/3".
    state.subsong = 1;
    state.subsongs = 3;
    EXPECT_EQ(player::blockLines(state, 100, 24)[1],
              "  Order 03/11  Pattern 07  Row 05/63  Speed 6  Tempo 125  Volume +3 dB");
    state.looping = true;
    const std::string progress = player::blockLines(state, 100, 24)[0];
    EXPECT_NE(progress.find("]  Subsong 2/3  looping"), std::string::npos) << progress;
}

// The pattern view of a demo module, row by row against libopenmpt's own text of its cells.
struct PatternCase {
    // Kept beside the decoder because the tests hand the same bytes to libopenmptRow() for the
    // expected cells.
    std::string module;
    player::Decoder decoder;
    player::PatternText text;
    player::PlayState state;

    explicit PatternCase(std::string bytes) : module(std::move(bytes)) {
        std::string error;
        // An ASSERT macro contains a return statement that a constructor does not allow, so a
        // module that fails to open is reported here and the constructor goes on.
        EXPECT_TRUE(decoder.open(module, error)) << error;
        state.seconds = decoder.info().seconds;
        state.levels.assign(static_cast<size_t>(decoder.info().channels), 0.5f);
        state.muted.assign(static_cast<size_t>(decoder.info().channels), false);
    }
    std::vector<std::string> at(int row, int width, int height, int linesAbove = 0) {
        // Each row lasts 6/50 = 0.12 s, so row 20 is sought at 2.4 s. The position is read after
        // the seek, since it chooses both the pattern to format and the row to put in the middle.
        decoder.seekTo(row * 6 / 50.0);
        state.at = decoder.patternPosition();
        text.update(decoder, state.at.pattern, state.at.rows, width);
        // The state now points into this same object, so a copied or moved PatternCase would still
        // refer to the text of the old one until at() runs again.
        state.pattern = &text;
        state.linesAbove = linesAbove;
        return player::blockLines(state, width, height);
    }
};

std::string libopenmptRow(const std::string& module, int pattern, int row, int channels, int width) {
    // The module is loaded anew for each row, which keeps the reference independent of the decoder
    // under test. The constructor throws if the bytes cannot be loaded.
    openmpt::module reference(module.data(), module.size());
    std::string line;
    for (int channel = 0; channel < channels; ++channel) {
        line += '|';
        // The last argument pads each cell to the full width, so the columns line up. The padding
        // after the last cell is trimmed below, as the view's lines end without spaces.
        line += reference.format_pattern_row_channel(pattern, row, channel, static_cast<size_t>(width), true);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

TEST(PlayerScreen, ThePatternViewShowsTheRowsAroundTheOnePlayingAsLibopenmptWritesThem) {
    PatternCase view(demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed));
    const auto lines = view.at(20, 100, 40, 8);
    // 5 fixed lines, one row of meters, the heading, then 40 - 1 - 6 - 1 - 8 = 24 rows, less
    // one for an odd number: the row playing in the middle.
    ASSERT_EQ(lines.size(), 6u + 1 + 23);
    // A row starts with two characters of mark, two digits and a space, so the first bar is at
    // index 5. The cursor's ">" stands above that bar and the channel number above the cell's
    // first character. Each column takes 13 + 1 = 14 characters, which puts the 2 at index 20.
    EXPECT_EQ(lines[6], "     >1             2             3             4");
    for (int i = 0; i < 23; ++i) {
        // i = 0 is row 9, i = 11 the row playing and i = 22 row 31.
        const int row = 20 - 11 + i;
        const std::string mark = row == 20 ? " >" : "  ";
        char number[8];
        std::snprintf(number, sizeof number, "%02d", row);
        EXPECT_EQ(lines[7 + static_cast<size_t>(i)], mark + number + " " + libopenmptRow(view.module, 0, row, 4, 13))
            << "row " << row;
    }
    // Near the start the rows before the first are empty.
    const auto start = view.at(0, 100, 40, 8);
    EXPECT_EQ(start[7], "");
    EXPECT_EQ(start[7 + 11], " >00 " + libopenmptRow(view.module, 0, 0, 4, 13));
    // A muted channel is marked over its column too.
    view.state.muted[1] = true;
    EXPECT_EQ(view.at(20, 100, 40, 8)[6], "     >1             2 off         3             4");
}

TEST(PlayerScreen, ThePatternViewNarrowsItsCellsToTheWidthAndGivesWayOnASmallTerminal) {
    PatternCase view(demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed));
    // The row counts follow from the height less one, the meters and fixed lines, the heading and
    // the lines above, made odd. 40x30 gives 30 - 1 - 7 - 1 = 21. 80x13 gives exactly 5, while
    // 80x12 gives 4 and so no view. In 40 columns four cells of 7 take 5 + 4 * 8 = 37; in 24
    // columns cells of 3 take 21.
    const struct {
        int width, height, linesAbove;
        size_t meterRows, patternRows;  // 0: no pattern view
        int cellWidth, channels;
    } cases[] = {
        // Below a header of 8 while it leaves five rows, else none: the header stays.
        {100, 40, 8, 1, 23, 13, 4},
        {100, 40, 30, 1, 0, 0, 0},
        // Narrower cells, then the note alone, then fewer channels.
        {40, 30, 0, 2, 21, 7, 4},
        {24, 30, 0, 2, 21, 3, 4},
        {15, 30, 0, 2, 21, 3, 1},  // and room for "1-1 of 4"
        // Five rows at the least.
        {80, 13, 0, 1, 5, 13, 4},
        {80, 12, 0, 1, 0, 0, 0},
        {80, 6, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // One view serves all the cases, so the text has to be formatted again when the width
        // changes although the pattern stays the same.
        const auto lines = view.at(30, c.width, c.height, c.linesAbove);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        // The index of the heading is also the number of lines above it, hence the whole block
        // where there is no pattern view.
        const size_t heading = 5 + c.meterRows;
        if (c.patternRows == 0) {
            EXPECT_EQ(lines.size(), heading) << name << ": the meters alone";
            continue;
        }
        ASSERT_EQ(lines.size(), heading + 1 + c.patternRows) << name;
        EXPECT_LT(lines.size(), static_cast<size_t>(c.height)) << name;
        // For 80x13 this is 6 + 1 + 2 = 9, the third of the five rows.
        const size_t middle = heading + 1 + c.patternRows / 2;
        EXPECT_EQ(lines[middle], " >30 " + libopenmptRow(view.module, 0, 30, c.channels, c.cellWidth)) << name;
        for (const std::string& line : lines) EXPECT_LT(static_cast<int>(line.size()), std::max(c.width, 21)) << name;
    }
}

TEST(PlayerScreen, ThePatternViewFollowsThePatternOfEachPosition) {
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    // The order list plays pattern 2 first, then 0, then 1. Position and pattern number thus
    // differ everywhere, and a view that took one for the other would be noticed.
    PatternCase view(player_test::moduleOfPatterns(demoModule, 3, {2, 0, 1}));
    view.decoder.seekTo(demo::moduleSeconds);  // position 1: pattern 0
    view.state.at = view.decoder.patternPosition();
    EXPECT_EQ(view.state.at.order, 1);
    EXPECT_EQ(view.state.at.pattern, 0);
    view.text.update(view.decoder, view.state.at.pattern, view.state.at.rows, 100);
    view.state.pattern = &view.text;
    const auto lines = player::blockLines(view.state, 100, 40);
    // With nothing above the block, 40 - 1 - 6 - 1 = 32 rows are left, made odd as 31. Row 0 is
    // playing, so it stands in the middle, 15 lines below the first.
    ASSERT_EQ(lines.size(), 6u + 1 + 31);
    EXPECT_NE(lines[1].find("Order 01/02  Pattern 00  Row 00/63"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[7 + 15], " >00 " + libopenmptRow(view.module, 0, 0, 4, 13));
    EXPECT_NE(lines[7 + 15].find("C00"), std::string::npos) << "pattern 0's own mark";
    // The decoder still stands in pattern 0: the text follows the pattern number it is given, not
    // the position playing.
    view.text.update(view.decoder, 2, 64, 100);
    EXPECT_NE(view.text.rows()[0].find("C02"), std::string::npos) << "pattern 2's mark";
}

// A pattern wider than the terminal: the heading says which channels are shown, and the
// view moves along with the channel cursor.
TEST(PlayerScreen, AWidePatternSaysWhichChannelsItShowsAndFollowsTheCursor) {
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    PatternCase view(player_test::moduleOfChannels(demoModule, 32));
    // The order of the cases matters, since the view moves from where the last case left it, and
    // just far enough to show the cursor. Cursor 19 is channel 20, which turns 1-15 into 6-20.
    // Cursor 2 is channel 3: coming from 18-32 the view goes back to 3-17, while from 1-15 it
    // would not have moved.
    const struct {
        int cursor;
        const char* shown;
        int first;
    } cases[] = {{0, " 1-15 of 32", 1},
                 {14, " 1-15 of 32", 1},
                 {19, " 6-20 of 32", 6},
                 {31, " 18-32 of 32", 18},
                 {2, " 3-17 of 32", 3}};
    for (const auto& c : cases) {
        view.state.cursor = c.cursor;
        view.decoder.seekTo(0);
        view.state.at = view.decoder.patternPosition();
        view.text.update(view.decoder, 0, 64, 80, c.cursor);
        view.state.pattern = &view.text;
        const auto lines = player::blockLines(view.state, 80, 25);
        const std::string& heading = lines[5 + 4];  // below four rows of meters
        // The range is compared as the end of the heading, and the first number in the heading has
        // to agree with it, so the label and the columns cannot drift apart.
        EXPECT_EQ(heading.substr(heading.size() - std::string(c.shown).size()), c.shown) << heading;
        EXPECT_EQ(std::atoi(heading.c_str() + heading.find_first_of("0123456789")), c.first) << heading;
        EXPECT_NE(heading.find(">" + std::to_string(c.cursor + 1) + " "), std::string::npos) << heading;
        view.state.muted.assign(32, false);
        view.state.muted[static_cast<size_t>(c.cursor)] = true;
        const std::string muted = player::blockLines(view.state, 80, 25)[5 + 4];
        EXPECT_NE(muted.find(">" + std::to_string(c.cursor + 1) + "x"), std::string::npos)
            << "a narrow cell marks a muted channel with an x: " << muted;
        // The next case looks for its cursor's number followed by a space, which a mute left over
        // would turn into an x.
        view.state.muted.assign(32, false);
        EXPECT_LT(heading.size(), 80u);
    }
}

// On 80x25 the header keeps its title whatever the module holds: a few lines of names and
// how many more, and the block below fits with it.
TEST(PlayerScreen, TheHeaderFitsWithTheBlockOn80x25) {
    player::ModuleInfo info;
    info.title = "area1-game";
    info.format = "ProTracker MOD (M.K.)";
    info.tracker = "Generic ProTracker or compatible";
    info.slots = 31;
    for (int slot = 1; slot <= 31; ++slot) info.names.push_back({slot, "sample name of 22 chars"});
    // The message starts with an empty line and mixes line ends: CR LF counts as one break and CR
    // alone as another, giving three lines. The header shows the first that has text.
    info.message = "\r\nwritten by someone\rand more";
    info.seconds = 251.68;
    info.channels = 32;
    info.subsongs = 4;
    player::HeaderFacts facts;
    facts.path = "D:\\MODULES\\AUTHORS.A-F\\KIVEL\\BROFAK.MOD";
    facts.notice = "No audio device (dummy): playing on in silence.";
    facts.width = 80;
    // Two repeats make three plays. The total comes from the unrounded length: 3 * 251.68 = 755.04
    // s is 12:35, where 3 * 251 would give 12:33.
    facts.repeat = 2;
    const auto header = player::headerLines(info, facts);
    ASSERT_GE(header.size(), 9u);
    EXPECT_EQ(header[2], "  Title:   area1-game");
    EXPECT_EQ(header[3], "  Format:  ProTracker MOD (M.K.)   Tracker: Generic ProTracker or compatible");
    EXPECT_EQ(header[4], "  Samples:  1 sample name of 22 chars   2 sample name of 22 chars");
    EXPECT_EQ(header[5], "            3 sample name of 22 chars   4 sample name of 22 chars");
    // Two lines of two names show 4 of the 31, which leaves 27.
    EXPECT_EQ(header[6], "           and 27 more (t: all the texts)");
    EXPECT_EQ(header[7], "  Message: written by someone  (t: all of it)");
    EXPECT_EQ(header[8], "  Length:  12:35 (4:11 3 times)   Channels: 32   Subsongs: 4");
    player::PlayState state;
    state.levels.assign(32, 0.5f);
    state.linesAbove = player::rowsOf(header, 80);
    EXPECT_LE(state.linesAbove + static_cast<int>(player::blockLines(state, 80, 25).size()), 24)
        << "the cursor's line is left";
    const auto texts = player::moduleTexts(info);
    // A heading, 31 names, one line between and the three lines of the message, the empty first
    // one included. Name 16 is therefore at index 16 and the message starts at 33.
    ASSERT_EQ(texts.size(), 1u + 31 + 1 + 3);
    EXPECT_EQ(texts[0], "Samples: 31, 31 of them named");
    EXPECT_EQ(texts[16], "  16 sample name of 22 chars");
    EXPECT_EQ(texts[33], "  ");
    EXPECT_EQ(texts[34], "  written by someone");
    EXPECT_EQ(texts[35], "  and more");
    // The 31 names now count as instruments and the samples get a list of their own, two lines
    // here: its heading and the one named slot of three, which keeps its number 3.
    info.namesAreInstruments = true;
    info.sampleSlots = 3;
    info.sampleNames = {{3, "kick by me"}};
    const auto withSamples = player::moduleTexts(info);
    ASSERT_EQ(withSamples.size(), 1u + 31 + 2 + 1 + 3);
    EXPECT_EQ(withSamples[0], "Instruments: 31, 31 of them named");
    EXPECT_EQ(withSamples[32], "Samples: 3, 1 of them named");
    EXPECT_EQ(withSamples[33], "   3 kick by me");
}

TEST(PlayerScreen, HeaderShowsTheModuleWithoutItsControlCharacters) {
    player::ModuleInfo info;
    // Titles, names and paths come from files, and an ESC in them would be carried out by the
    // terminal. Each control character becomes one "?", and the printable rest of the sequence
    // stays as plain text.
    info.title = "Evil\x1b]0;pwned\x07";
    info.names = {{1, "kick"}, {2, "snare\r\x1b[2J"}};
    info.slots = 31;
    info.seconds = 125;
    info.channels = 4;
    player::HeaderFacts facts;
    facts.path = "/mods/\x1b[31mred.mod";
    facts.notice = "No audio device";
    facts.width = 30;  // one name a line
    const auto lines = player::headerLines(info, facts);
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    // Comparing the whole header also shows what is left out: there is no Format line while format
    // and tracker are empty.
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

// A line wider than the terminal is cut between characters, never inside one, and counted in
// characters: "é" is two bytes and one cell.
TEST(PlayerScreen, ALongLineIsCutBetweenCharacters) {
    player::ModuleInfo info;
    info.format = "ProTracker";
    // The tracker name is 40 characters but 60 bytes. It starts after 33 characters, so the plain
    // letters end at 53 and wider cuts fall among the two-byte ones.
    info.tracker = std::string(20, 'x');
    for (int i = 0; i < 20; ++i) info.tracker += "\xc3\xa9";
    info.channels = 4;
    const auto formatLine = [&info](int width) {
        player::HeaderFacts facts;
        facts.width = width;
        for (const std::string& line : player::headerLines(info, facts))
            if (line.find("Format:") != std::string::npos) return line;
        return std::string();
    };
    const auto characters = [](const std::string& line) {
        // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts
        // characters.
        return static_cast<size_t>(std::count_if(
            line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    const std::string whole = formatLine(200);
    ASSERT_EQ(characters(whole), std::string("  Format:  ProTracker   Tracker: ").size() + 40);
    // The size in bytes is larger than any count of characters here, so the first line measured
    // replaces it.
    size_t shortest = whole.size(), longest = 0;
    for (int width = 40; width <= 70; ++width) {
        const std::string line = formatLine(width);
        SCOPED_TRACE(width);
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(whole.compare(0, line.size(), line), 0) << "not a cut of the whole line";
        // The first byte left out must not be a continuation byte, or the cut would have split a
        // letter.
        EXPECT_TRUE(line.size() == whole.size() || (static_cast<unsigned char>(whole[line.size()]) & 0xC0) != 0x80)
            << "cut inside a character";
        shortest = std::min(shortest, characters(line));
        longest = std::max(longest, characters(line));
    }
    // The whole line has 73 characters, so all 31 widths from 40 to 70 cut it. A cut counted in
    // bytes would grow more slowly among the two-byte letters.
    EXPECT_EQ(longest - shortest, 30u) << "one character more for each column more";
}

TEST(PlayerScreen, TheNoDeviceNoticeFitsOnOneLine) {
    const std::string reason = "ALSA: Couldn't open audio device: No such file or directory";
    EXPECT_EQ(player::noDeviceNotice(reason, 200), "No audio device (" + reason + "): playing on in silence.");
    for (int width : {80, 60, 40, 10}) {
        const std::string notice = player::noDeviceNotice(reason + " \xC3\xA9\xC3\xA9\xC3\xA9\x1b[2J", width);
        // The fixed words take 17 + 25 characters and the dots 3, together 45. The notice does not
        // shrink below that, so at widths 40 and 10 it may be longer than the terminal is wide.
        EXPECT_LE(static_cast<int>(notice.size()), std::max(width - 3, 45)) << notice;
        EXPECT_EQ(notice.rfind("No audio device (", 0), 0u) << notice;
        EXPECT_NE(notice.find("): playing on in silence."), std::string::npos) << notice;
        EXPECT_EQ(notice.find('\x1b'), std::string::npos);
    }
    // 80 - 3 leaves 77 characters; less the 45 that are fixed, 32 remain for the reason, which
    // ends exactly after "device".
    EXPECT_EQ(player::noDeviceNotice(reason, 80),
              "No audio device (ALSA: Couldn't open audio device...): playing on in silence.");
}

}  // namespace
