/*
 * Builds all text of the player's screen: the header, the list of the module's texts, and the
 * block below the header with progress, meters and pattern. blockLines shares out the height,
 * first to the fixed lines, then to the meters, and gives the rest to the pattern or the texts.
 * PatternText keeps the formatted rows of one pattern and must be updated before blockLines reads
 * it. BlockPainter then compares the block with the one shown and returns the escape sequences
 * that change the lines that differ. This relies on each line of the block staying within one
 * screen row, which fitted sees to.
 */
#include "player/player_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/printable_text.h"

namespace player {

namespace {

constexpr int widestMeterBar = 12, narrowestMeterBar = 2;
// With less room than this the pattern or text view is left out altogether.
constexpr int fewestPatternRows = 5;
constexpr int narrowestCell = 3;    // the note alone
constexpr int headerNameLines = 3;  // the last says how many more there are, when some are left out
// As wide as the labels "  Samples: " and "  Instr.:  ", so that further lines of names stand
// under the first; nameLines also takes its width off the room.
constexpr const char* headerIndent = "           ";

// " nn [" bar "]"
int meterCellWidth(int barWidth) { return 1 + 2 + 2 + barWidth + 1; }

// Rounds to the nearest cell: 0.5 of 12 gives 6 filled, 0.04 gives none. The clamp keeps a level
// above 1 from making the bar longer than its width.
std::string bar(double fraction, int width, char filled, char empty) {
    const int count = std::clamp(static_cast<int>(std::lround(fraction * width)), 0, width);
    return std::string(static_cast<size_t>(count), filled) + std::string(static_cast<size_t>(width - count), empty);
}

// Cut to the width in characters, never inside one: a module's names may be UTF-8.
std::string fitted(std::string line, int width) {
    // Each pass takes one leading byte and then its continuation bytes (those of the form
    // 10xxxxxx), so end stands between two characters.
    size_t end = 0;
    for (int cells = 0; end < line.size() && cells < width; ++cells) {
        ++end;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
    }
    line.resize(end);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The last column stays free: a line that reaches it would wrap on some terminals.
int usableWidth(int width) { return std::max(width - 1, 20); }

// Rows count from 0, so 64 rows end at 63 and take 2 digits, while 101 rows end at 100 and take 3.
int rowDigits(int rows) { return rows > 100 ? static_cast<int>(std::to_string(rows - 1).size()) : 2; }

// " >12 " before the cells: the mark of the row playing and the row's number.
int rowPrefixWidth(int rows) { return 1 + 1 + rowDigits(rows) + 1; }

// Pads with zeros but does not cut: 7 in 2 digits is "07", 123 stays "123".
std::string number(int value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

std::string statusLine(const PlayState& state) {
    const PatternPosition& at = state.at;
    // Orders and rows are shown from 0, so the last is the count less one: the first of 4 orders
    // reads "00/03". A count of 0 shows 00 and not -1.
    std::string line = "  Order " + number(at.order, 2) + "/" + number(std::max(at.orders - 1, 0), 2) + "  Pattern " +
                       number(at.pattern, 2) + "  Row " + number(at.row, 2) + "/" +
                       number(std::max(at.rows - 1, 0), 2) + "  Speed " + std::to_string(at.speed) + "  Tempo " +
                       std::to_string(at.tempo) + "  Volume " + (state.gainDecibels > 0 ? "+" : "") +
                       std::to_string(state.gainDecibels) + " dB";
    return line;
}

// The channel's number, marked when the cursor is on it.
std::string channelName(const PlayState& state, int channel, const char* format) {
    char name[32];
    std::snprintf(name, sizeof name, format, channel + 1);
    std::string text = name;
    // The mark replaces the blank before the number, so the width stays the same: "  5 [" becomes
    // " >5 [". The format must therefore begin with a blank.
    if (channel == state.cursor) text[text.find_first_not_of(' ') - 1] = '>';
    return text;
}

// A channel beyond the list counts as heard.
bool isMuted(const PlayState& state, int channel) {
    return static_cast<size_t>(channel) < state.muted.size() && state.muted[static_cast<size_t>(channel)];
}

// The widest bars that show every channel in two rows (or the rows left, if fewer), else
// the narrowest: the pattern keeps its room.
std::vector<std::string> meterLines(const PlayState& state, int usable, int rowsLeft) {
    const int channels = static_cast<int>(state.levels.size());
    const int rowsAllowed = std::max(rowsLeft, 1);
    int barWidth = widestMeterBar, perRow = 1;
    // Each narrower bar lets more cells into a row. With 79 usable columns, 4 channels fit in one
    // row with bars of 12; 16 channels need bars of 3, whose cells of 9 columns go 8 to a row.
    for (;; --barWidth) {
        perRow = std::max(1, (usable - 1) / meterCellWidth(barWidth));
        if ((channels + perRow - 1) / perRow <= std::min(rowsAllowed, 2) || barWidth == narrowestMeterBar) break;
    }
    // Even the narrowest bars may need more rows than there are; the channels past the last
    // allowed row are then left out. At least one row is allowed, however little is left.
    const int rows = std::min((channels + perRow - 1) / perRow, rowsAllowed);
    std::vector<std::string> lines;
    for (int row = 0; row < rows; ++row) {
        std::string line = " ";
        for (int column = 0; column < perRow; ++column) {
            const int channel = row * perRow + column;
            if (channel >= channels) break;
            std::string shown = bar(state.levels[static_cast<size_t>(channel)], barWidth, '#', ' ');
            if (isMuted(state, channel)) {
                // The label has to fit inside the bar: 5 letters from a width of 8, 3 letters from
                // 3, and a dash at 2.
                const std::string label = barWidth >= 8 ? "muted" : barWidth >= 3 ? "off" : "-";
                shown = std::string(static_cast<size_t>(barWidth) - label.size(), ' ');
                // Label and blanks together fill the bar's width, so the brackets stay in place:
                // at 12 there are 3 blanks, "muted" and 4 blanks.
                shown.insert((static_cast<size_t>(barWidth) - label.size()) / 2, label);
            }
            line += channelName(state, channel, " %2d [") + shown + "]";
        }
        lines.push_back(fitted(line, usable));
    }
    return lines;
}

// "1-23 of 32" after the heading of a view that does not show every channel.
std::string shownChannels(int first, int count, int channels) {
    return " " + std::to_string(first + 1) + "-" + std::to_string(first + count) + " of " + std::to_string(channels);
}

// The lines of the module's texts from the one given, as many as the rows.
std::vector<std::string> textLines(const PlayState& state, int usable, int rowCount) {
    const std::vector<std::string>& texts = *state.texts;
    std::vector<std::string> lines;
    // One line more than rowCount, to match the heading and rows of patternLines: the block keeps
    // its number of lines when the view changes, and repaint can work in place. Lines past the
    // last text are empty for the same reason.
    for (int i = 0; i < rowCount + 1; ++i) {
        const size_t at = static_cast<size_t>(state.textsFrom + i);
        lines.push_back(at < texts.size() ? fitted("  " + texts[at], usable) : "");
    }
    return lines;
}

// The channel numbers over the columns, then the rows around the one playing, that one in
// the middle.
std::vector<std::string> patternLines(const PlayState& state, int usable, int rowCount) {
    // The pattern must be set and updated; blockLines checks that it is there and has rows.
    const PatternColumns& columns = state.pattern->columns();
    const std::vector<std::string>& text = state.pattern->rows();
    const int digits = rowDigits(state.at.rows);
    std::string heading(static_cast<size_t>(rowPrefixWidth(state.at.rows)), ' ');
    for (int channel = columns.first; channel < columns.first + columns.channels; ++channel) {
        // " 5" and " off" take 6 columns, which a cell of 5 with its "|" just has; a cell of 3
        // shows " 5x".
        std::string name = channelName(state, channel, " %d");
        // A cell too narrow for " off" marks a muted channel with an x.
        if (isMuted(state, channel)) name += static_cast<int>(name.size()) + 4 <= columns.cellWidth + 1 ? " off" : "x";
        // One more than the cell for the "|" that PatternText puts before it, so each number
        // stands over its column.
        name.resize(static_cast<size_t>(columns.cellWidth + 1), ' ');
        heading += name;
    }
    const int channels = static_cast<int>(state.levels.size());
    if (columns.channels < channels) heading += shownChannels(columns.first, columns.channels, channels);
    std::vector<std::string> lines = {fitted(heading, usable)};
    for (int i = 0; i < rowCount; ++i) {
        // With 5 rows and row 10 playing, rows 8 to 12 are shown. Places before the first row or
        // after the last stay as empty lines, so the playing row keeps its place near either end.
        const int row = state.at.row - rowCount / 2 + i;
        if (row < 0 || row >= static_cast<int>(text.size())) {
            lines.push_back("");
            continue;
        }
        const std::string mark = row == state.at.row ? " >" : "  ";
        lines.push_back(fitted(mark + number(row, digits) + " " + text[static_cast<size_t>(row)], usable));
    }
    return lines;
}

}  // namespace

std::string clockText(double seconds) {
    // Part seconds are dropped and there are no hours: 125.9 gives 2:05 and 3725 gives 62:05. Zero
    // or less gives 0:00.
    const long whole = seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string noDeviceNotice(const std::string& reason, int width) {
    const std::string before = "No audio device (", after = "): playing on in silence.";
    // Two columns for the indent headerLines puts before the notice, and one for the last column,
    // which stays free.
    const size_t room = static_cast<size_t>(std::max(width - 3, 0));
    std::string shown = printableText(reason);
    if (before.size() + shown.size() + after.size() > room) {
        // The reason gives way and the fixed text stays whole: at width 80 the room is 77, and 17
        // + 25 for the text and 3 for the dots leave 32 bytes. On a narrow screen the dots alone
        // remain.
        const size_t keep = room > before.size() + after.size() + 3 ? room - before.size() - after.size() - 3 : 0;
        size_t cut = std::min(keep, shown.size());
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        shown = shown.substr(0, cut) + "...";
    }
    return before + shown + after;
}

namespace {

std::string slotText(const NamedSlot& slot, int digits) {
    char number[16];
    std::snprintf(number, sizeof number, "%*d ", digits, slot.number);
    return number + printableText(slot.name);
}

// Wide enough for the number of slots, not of names: 31 slots take 2 digits, 120 take 3.
int slotDigits(const ModuleInfo& info) { return std::max(static_cast<int>(std::to_string(info.slots).size()), 2); }

// The names in columns, a row at a time, in at most headerNameLines lines: the last says how
// many are left out, when some are.
std::vector<std::string> nameLines(const ModuleInfo& info, int usable) {
    const int digits = slotDigits(info);
    size_t widest = 0;
    for (const NamedSlot& slot : info.names) widest = std::max(widest, slotText(slot, digits).size());
    const int indent = static_cast<int>(std::string(headerIndent).size());
    const int columnWidth = static_cast<int>(widest) + 2;
    // The last column needs no gap after it, hence the + 2. With 79 usable, an indent of 11 and a
    // widest name of 25, a column takes 27 and two fit.
    const size_t perLine = static_cast<size_t>(std::max(1, (usable - indent + 2) / columnWidth));
    const size_t count = info.names.size();
    // When three lines cannot hold all, two are filled and the third tells the rest: at 2 a line,
    // 31 names show 4 and "and 27 more".
    const size_t shown = count <= perLine * headerNameLines ? count : perLine * (headerNameLines - 1);
    std::vector<std::string> lines;
    for (size_t at = 0; at < shown; at += perLine) {
        std::string line;
        for (size_t i = at; i < std::min(at + perLine, shown); ++i) {
            std::string text = slotText(info.names[i], digits);
            if (i + 1 < std::min(at + perLine, shown)) text.resize(static_cast<size_t>(columnWidth), ' ');
            line += text;
        }
        lines.push_back(line);
    }
    if (shown < count) lines.push_back("and " + std::to_string(count - shown) + " more (t: all the texts)");
    return lines;
}

}  // namespace

std::vector<std::string> headerLines(const ModuleInfo& info, const HeaderFacts& facts) {
    const int usable = usableWidth(facts.width);
    // Path and title are not cut here; they may wrap, which rowsOf allows for.
    std::vector<std::string> lines = {"", "  Module:  " + printableText(facts.path),
                                      "  Title:   " + printableText(info.title)};
    if (!info.format.empty()) {
        std::string format = "  Format:  " + printableText(info.format);
        if (!info.tracker.empty()) format += "   Tracker: " + printableText(info.tracker);
        lines.push_back(fitted(format, usable));
    }
    const std::vector<std::string> names = nameLines(info, usable);
    for (size_t i = 0; i < names.size(); ++i)
        lines.push_back(fitted((i > 0                      ? headerIndent
                                : info.namesAreInstruments ? "  Instr.:  "
                                                           : "  Samples: ") +
                                   names[i],
                               usable));
    // The first line with something on it stands for the whole message; a message of blanks and
    // line ends gets no line.
    const size_t firstLine = info.message.find_first_not_of(" \r\n");
    if (firstLine != std::string::npos) {
        // Without a further line end the length comes out huge, and substr stops at the end of the
        // message.
        const std::string line =
            info.message.substr(firstLine, info.message.find_first_of("\r\n", firstLine) - firstLine);
        lines.push_back(fitted("  Message: " + printableText(line) + "  (t: all of it)", usable));
    }
    // repeat counts the extra plays: 60 seconds with a repeat of 2 read "3:00 (1:00 3 times)". A
    // negative repeat has no total, so the text is replaced below.
    std::string length = "  Length:  " + clockText(info.seconds * (facts.repeat + 1));
    if (facts.repeat > 0) length += " (" + clockText(info.seconds) + " " + std::to_string(facts.repeat + 1) + " times)";
    if (facts.repeat < 0) length = "  Length:  " + clockText(info.seconds) + " again and again";
    length += "   Channels: " + std::to_string(info.channels);
    if (info.subsongs > 1) length += "   Subsongs: " + std::to_string(info.subsongs);
    lines.push_back(length);
    if (!facts.notice.empty()) lines.push_back("  " + printableText(facts.notice));
    lines.push_back("");
    return lines;
}

std::vector<std::string> moduleTexts(const ModuleInfo& info) {
    std::vector<std::string> lines = {std::string(info.namesAreInstruments ? "Instruments" : "Samples") + ": " +
                                      std::to_string(info.slots) + ", " + std::to_string(info.names.size()) +
                                      " of them named"};
    const int digits = slotDigits(info);
    for (const NamedSlot& slot : info.names) lines.push_back("  " + slotText(slot, digits));
    if (!info.sampleNames.empty()) {
        lines.push_back("Samples: " + std::to_string(info.sampleSlots) + ", " +
                        std::to_string(info.sampleNames.size()) + " of them named");
        // The samples have their own slot count, so their numbers may need another width than the
        // names above.
        const int sampleDigits = std::max(static_cast<int>(std::to_string(info.sampleSlots).size()), 2);
        for (const NamedSlot& slot : info.sampleNames) lines.push_back("  " + slotText(slot, sampleDigits));
    }
    if (info.message.find_first_not_of(" \r\n") != std::string::npos) {
        lines.push_back("Message:");
        size_t at = 0;
        // When no line end is left, end is the message's size and the step below takes at past it,
        // which ends the loop. Empty lines inside the message are kept; those at its end are
        // dropped after the loop.
        while (at <= info.message.size()) {
            size_t end = info.message.find_first_of("\r\n", at);
            if (end == std::string::npos) end = info.message.size();
            lines.push_back("  " + printableText(info.message.substr(at, end - at)));
            // CR LF is one line's end.
            at = end + (info.message.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
        while (lines.back() == "  ") lines.pop_back();
    }
    return lines;
}

PatternColumns patternColumns(int channels, int fullCellWidth, int rows, int width) {
    const int room = usableWidth(width) - rowPrefixWidth(rows);
    PatternColumns columns;
    if (channels <= 0 || room <= narrowestCell) return columns;
    // At width 80 with 64 rows the room is 74: 4 channels get 17 columns each, cut down to the
    // full cell when that is narrower, and 18 channels still get the 3 they need.
    const int each = room / channels - 1;  // a "|" before each cell
    if (each >= narrowestCell) {
        columns.channels = channels;
        columns.cellWidth = fullCellWidth > 0 ? std::min(each, fullCellWidth) : each;
        return columns;
    }
    // The heading ends with the channels shown: their cells give way to it.
    const int label = static_cast<int>(shownChannels(channels, channels, channels).size());
    columns.channels = std::max((room - label) / (narrowestCell + 1), 1);
    columns.cellWidth = narrowestCell;
    return columns;
}

void PatternText::update(const Decoder& decoder, int pattern, int rowCount, int width, int channel) {
    int first = first_;
    // At an unchanged width the view moves just far enough to show the cursor: with channels 0 to
    // 14 in view, a cursor on 15 makes 1 the first.
    if (width == width_ && (channel < first || channel >= first + columns_.channels))
        first = channel < first ? channel : channel - columns_.channels + 1;
    // The same pattern, width and first channel keep the rows as they are, so a redraw in which
    // just the playing row moves formats nothing. rowCount is not compared: it is taken to go with
    // the pattern.
    if (pattern == pattern_ && width == width_ && first == first_) return;
    pattern_ = pattern;
    width_ = width;
    rows_.clear();
    const int fullCellWidth = static_cast<int>(decoder.patternCell(pattern, 0, 0, 0).size());
    const int channels = decoder.info().channels;
    columns_ = patternColumns(channels, fullCellWidth, rowCount, width);
    // A new width keeps the cursor's channel in view.
    first = std::clamp(std::min(first, channel), std::max(channel - columns_.channels + 1, 0),
                       std::max(channels - columns_.channels, 0));
    // Kept twice: first_ for the comparison at the next update, columns_.first for the heading.
    // With 32 channels, 15 in view, an old first of 10 and the cursor on 30, the result is 16.
    first_ = columns_.first = first;
    for (int row = 0; row < rowCount; ++row) {
        std::string line;
        for (int shown = first; shown < first + columns_.channels; ++shown) {
            std::string cell = printableText(decoder.patternCell(pattern, row, shown, columns_.cellWidth));
            // Padded or cut to the exact width, or the cells after it would no longer stand under
            // their headings.
            cell.resize(static_cast<size_t>(columns_.cellWidth), ' ');
            line += "|" + cell;
        }
        rows_.push_back(line);
    }
}

std::vector<std::string> blockLines(const PlayState& state, int width, int height) {
    const int usable = usableWidth(width);
    const std::string times = clockText(std::min(state.position, state.seconds)) + " / " + clockText(state.seconds);
    std::string after;
    if (state.subsongs > 1)
        after += "  Subsong " + std::to_string(state.subsong + 1) + "/" + std::to_string(state.subsongs);
    if (state.looping) after += "  looping";
    // Room for "  paused" whether paused or not, so that the bar keeps its length.
    const int progressWidth =
        std::clamp(usable - 2 - static_cast<int>(times.size()) - 3 - 1 - static_cast<int>(after.size()) - 8, 10, 60);
    // Added after the bar was sized; its 8 columns were set aside there.
    if (state.paused) after += "  paused";
    // A module without a length shows a full bar and avoids a division by zero.
    const double fraction = state.seconds > 0 ? std::min(state.position / state.seconds, 1.0) : 1.0;
    std::vector<std::string> lines = {
        fitted("  " + times + "  [" + bar(fraction, progressWidth, '#', '.') + "]" + after, usable),
        fitted(statusLine(state), usable),
        fitted("  Esc or q: back   Space: pause   Left/Right: 5 s back/on   +/-: volume", usable),
        fitted("  1-9,0: mute 1-10   < >: channel   m: mute   s: solo   u: all on   l: loop", usable),
        fitted("  [ ] or PgUp/PgDn: subsong   t: texts, Up/Down   (Esc Esc ends random play)", usable)};
    const int fixed = static_cast<int>(lines.size());
    // The 1 is the row on which the cursor rests below the block; without it the last line end
    // would scroll the screen.
    for (std::string& line : meterLines(state, usable, height - fixed - 1 - state.linesAbove))
        lines.push_back(std::move(line));

    // Rows for the pattern (or the texts): what is left below the header; an odd number, so
    // that the row playing is in the middle.
    const int left =
        height - 1 - static_cast<int>(lines.size()) - 1 - state.linesAbove;  // the cursor's line, the heading
    // With 24 rows, 8 of them header, 5 fixed lines and 1 of meters, 8 are left and 7 used, so 3
    // rows stand on either side of the one playing. A negative rest ends in the return below.
    const int rowCount = left % 2 == 0 ? left - 1 : left;
    if (rowCount < fewestPatternRows) return lines;
    // The texts, when set, take the place of the pattern.
    if (state.texts != nullptr)
        for (std::string& line : textLines(state, usable, rowCount)) lines.push_back(std::move(line));
    else if (state.pattern != nullptr && !state.pattern->rows().empty())
        for (std::string& line : patternLines(state, usable, rowCount)) lines.push_back(std::move(line));
    return lines;
}

int rowsOf(const std::vector<std::string>& lines, int width) {
    int rows = 0;
    for (const std::string& line : lines) {
        // Each character of the printable text takes one cell; a UTF-8 sequence is one.
        int cells = 0;
        for (unsigned char byte : line) cells += (byte & 0xC0) != 0x80;
        // An empty line still takes a row, and 100 cells at width 80 take 2. With an unknown width
        // each line counts as one row.
        rows += cells <= width || width <= 0 ? 1 : (cells + width - 1) / width;
    }
    return rows;
}

// Expects the cursor at the start of the row below the block and leaves it there. The result must
// be printed, since shown_ is taken as what the screen holds.
std::string BlockPainter::repaint(const std::vector<std::string>& lines) {
    std::string out;
    // With another number of lines there is no matching block to correct, so all lines are written
    // from the cursor on, each clearing the rest of its row.
    if (lines.size() != shown_.size()) {
        for (const std::string& line : lines) out += line + "\x1b[K\n";
        shown_ = lines;
        return out;
    }
    const size_t count = lines.size();
    for (size_t i = 0; i < count; ++i) {
        if (lines[i] == shown_[i]) continue;
        // Counted from the row below the block: in a block of 10 lines, the first is 10 up and the
        // last 1 up. A line that wrapped would make these distances wrong.
        const std::string distance = std::to_string(count - i);
        out += "\x1b[" + distance + "A\r" + lines[i] + "\x1b[K\x1b[" + distance + "B\r";
    }
    shown_ = lines;
    return out;
}

}  // namespace player
