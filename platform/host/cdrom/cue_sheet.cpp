/*
 * Reads two kinds of text that describe a disc, cue sheets and cdrdao TOC files, by cutting them
 * into lines and then into words. A caller asks isCdrdaoToc first, since a TOC goes on to the two
 * functions that judge its file names and track mode, while other text goes to readCueSheet. No
 * state is kept between calls: each one splits the text afresh, after dropping a byte-order mark
 * that would otherwise stick to the first word.
 */
#include "platform/host/cdrom/cue_sheet.h"

#include <vector>

#include "platform/host/text/ascii_case.h"
#include "platform/host/text/words.h"

namespace host {

namespace {

// The lines of a text whose lines end in CR LF, LF or CR alone.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A UTF-8 byte-order mark, which some editors put at the start of a text.
std::string withoutByteOrderMark(const std::string& text) {
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

}  // namespace

bool isCdrdaoToc(const std::string& text) {
    for (const std::string& line : linesOf(withoutByteOrderMark(text))) {
        std::string first;
        // Blank lines and // comments are passed over; the first other line decides, whatever
        // follows it.
        if (!Words(line).next(first) || first.rfind("//", 0) == 0) continue;
        return first == "CD_ROM" || first == "CD_DA" || first == "CD_ROM_XA" || first == "CD_I";
    }
    return false;
}

bool tocNamesOnlyAbsoluteFiles(const std::string& text) {
    for (const std::string& line : linesOf(withoutByteOrderMark(text))) {
        Words words(line);
        std::string command, file;
        if (!words.next(command) || (command != "FILE" && command != "DATAFILE")) continue;
        // A FILE or DATAFILE without a readable name counts as not absolute. A text that names no
        // file at all gives true.
        if (!words.fileName(file) || !std::filesystem::path(file).is_absolute()) return false;
    }
    return true;
}

std::string firstTocTrackMode(const std::string& text) {
    for (const std::string& line : linesOf(withoutByteOrderMark(text))) {
        Words words(line);
        std::string command, mode;
        if (words.next(command) && words.next(mode) && command == "TRACK") return mode;
    }
    return "";
}

bool readCueSheet(const std::string& text, const std::filesystem::path& folder, DataTrack& track, std::string& error) {
    for (unsigned char c : text)
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\r' && c != '\n')) {
            error = "not a disc image or cue sheet";
            return false;
        }
    std::string file;
    bool anyFile = false, inDataTrack = false;
    for (const std::string& line : linesOf(withoutByteOrderMark(text))) {
        Words words(line);
        std::string command;
        if (!words.next(command)) continue;
        command = upperAscii(command);
        if (command == "FILE") {
            if (!words.fileName(file)) break;
            anyFile = true;
            // A new file starts the search over, so a sector size from the file before cannot be
            // paired with this one.
            inDataTrack = false;
            track.sectorSize = 0;
        } else if (command == "TRACK" && !inDataTrack) {
            std::string number, mode;
            if (words.next(number)) words.next(mode);
            mode = upperAscii(mode);
            if (file.empty()) break;
            if (mode == "MODE1/2048") track.sectorSize = 2048;
            if (mode == "MODE1/2352") track.sectorSize = 2352;
            // An audio or other mode leaves the size 0, so the INDEX lines that follow it are
            // passed over.
            inDataTrack = track.sectorSize != 0;
        } else if (command == "INDEX" && inDataTrack) {
            std::string number, time;
            if (words.next(number)) words.next(time);
            // INDEX 00 is only the pregap; INDEX 01 is where the track starts. As the image is
            // read from the start of its file, a start such as 00:02:00 is refused.
            if (number != "01") continue;
            if (time != "00:00:00") {
                error = "the data track of the cue sheet does not begin its file";
                return false;
            }
            track.file = std::filesystem::path(file).is_absolute() ? std::filesystem::path(file) : folder / file;
            return true;
        }
    }
    error =
        anyFile ? "the cue sheet names no MODE1 data track at the start of a file" : "not a disc image or cue sheet";
    return false;
}

}  // namespace host
