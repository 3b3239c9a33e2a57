/*
 * Works out from the text of a cue sheet or a cdrdao TOC file which files hold the disc, line by
 * line, with no state kept between calls. For a cue sheet, readCueSheet fills a DataTrack and
 * findTrackFile then looks on disk for the file it names, so the two go in that order. The TOC
 * functions each parse the text afresh and match keywords in exact case, while those of a cue
 * sheet match in either case.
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
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb"
        // gives "a" and "b".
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
        // Blank lines and // comments are passed over; the first other line settles the answer.
        if (!Words(line).next(first) || first.rfind("//", 0) == 0) continue;
        return first == "CD_ROM" || first == "CD_DA" || first == "CD_ROM_XA" || first == "CD_I";
    }
    return false;
}

std::vector<std::string> tocFiles(const std::string& text) {
    std::vector<std::string> files;
    for (const std::string& line : linesOf(withoutByteOrderMark(text))) {
        Words words(line);
        std::string command, file;
        if (!words.next(command) || (command != "FILE" && command != "DATAFILE")) continue;
        // A line whose name cannot be read still adds an entry, so the result has one for each
        // FILE or DATAFILE line.
        files.push_back(words.fileName(file) ? file : "");
    }
    return files;
}

bool tocNamesOnlyAbsoluteFiles(const std::string& text) {
    for (const std::string& file : tocFiles(text))
        if (!std::filesystem::path(file).is_absolute()) return false;
    return true;
}

namespace {

namespace fs = std::filesystem;

// The entry of a folder whose name is the name without regard to case, the first in order
// when several are; false for none.
bool entryWithoutCase(const fs::path& folder, const std::string& name, fs::path& found) {
    const std::string wanted = upperAscii(name);
    std::error_code failure;
    std::string best;
    for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        const std::string candidate = entry->path().filename().string();
        // A folder is listed in no fixed order, so the least name in byte order is kept: DISC.BIN
        // wins over Disc.bin wherever each comes.
        if (upperAscii(candidate) == wanted && (best.empty() || candidate < best)) best = candidate;
    }
    if (best.empty()) return false;
    found = folder / best;
    return true;
}

// The path, each of its parts looked up without regard to case where it is not there as it
// stands.
bool pathWithoutCase(const fs::path& path, fs::path& found) {
    fs::path walked = path.root_path();
    std::error_code failure;
    for (const fs::path& part : path.relative_path()) {
        fs::path next = walked / part;
        // The link itself is tested, not its target, so a dangling link counts as there. A
        // relative path starts with walked empty, and its first part is then searched for in ".".
        if (!fs::exists(fs::symlink_status(next, failure)) &&
            !entryWithoutCase(walked.empty() ? fs::path(".") : walked, part.string(), next))
            return false;
        walked = next;
    }
    // Written only once each part is found, so a failed lookup leaves the caller's value alone.
    found = walked;
    return true;
}

}  // namespace

bool findTrackFile(const DataTrack& track, const fs::path& folder, fs::path& found, std::string& note) {
    std::error_code failure;
    note.clear();
    if (fs::exists(fs::symlink_status(track.file, failure))) {
        found = track.file;
        return true;
    }
    if (pathWithoutCase(track.file, found)) {
        note =
            "the cue sheet names \"" + track.named + "\": read " + found.string() + ", its name without regard to case";
        return true;
    }
    const size_t lastSeparator = track.named.find_last_of("\\/");
    const bool foreign =
        track.named.find('\\') != std::string::npos || (track.named.size() > 1 && track.named[1] == ':');
    // In C:\Rips\disc.bin the last separator is at 7, so disc.bin is looked up. C:disc.bin has
    // none: npos + 1 wraps to 0 and the whole name is taken. A name that ends in a separator has
    // no last part and fails.
    if (!foreign || lastSeparator + 1 >= track.named.size()) return false;
    if (!pathWithoutCase(folder / track.named.substr(lastSeparator + 1), found)) return false;
    note = "the cue sheet names \"" + track.named + "\", a path of another system: read " + found.string() +
           ", the file of its last part beside the cue sheet";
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
    // Refuses binary data before any parsing. The bytes are read as unsigned so that those of
    // UTF-8 text, 0x80 and up, do not compare as below 0x20.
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
            // A new file drops what the tracks of the one before it set.
            inDataTrack = false;
            track.sectorSize = 0;
        } else if (command == "TRACK" && !inDataTrack) {
            std::string number, mode;
            if (words.next(number)) words.next(mode);
            mode = upperAscii(mode);
            if (file.empty()) break;
            if (mode == "MODE1/2048") track.sectorSize = 2048;
            if (mode == "MODE1/2352") track.sectorSize = 2352;
            // Another mode, such as AUDIO, leaves the size 0, so its INDEX lines are ignored and a
            // later TRACK may still be the data track.
            inDataTrack = track.sectorSize != 0;
        } else if (command == "INDEX" && inDataTrack) {
            std::string number, time;
            if (words.next(number)) words.next(time);
            // Only INDEX 01 marks where the track's data starts; an INDEX 00 before it is passed
            // over.
            if (number != "01") continue;
            // The image is read from the first byte of its file, so a MODE1 track that follows
            // audio in the same file, at 05:00:00 say, is refused.
            if (time != "00:00:00") {
                error = "the data track of the cue sheet does not begin its file";
                return false;
            }
            track.named = file;
            track.file = std::filesystem::path(file).is_absolute() ? std::filesystem::path(file) : folder / file;
            return true;
        }
    }
    error =
        anyFile ? "the cue sheet names no MODE1 data track at the start of a file" : "not a disc image or cue sheet";
    return false;
}

}  // namespace host
