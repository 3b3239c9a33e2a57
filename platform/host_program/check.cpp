/*
 * Checks the program folder and the CD-ROM discs for what the system needs, and prints findings
 * with ways to mend the problems. checkCollection() leads: first VORLANDA.CFG and its player, then
 * VORLANDA.DAT, whose lines are kept in a Catalogue, then the discs of the highest CD-ROM letter,
 * on which the modules of those lines are looked up. Names are resolved through Drives objects, as
 * in a run. The findings pass through one Report, whose count of problems decides the result.
 * startUpWarning() is a short check of the configuration alone.
 */
#include "platform/host_program/check.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/catalogue.h"
#include "common/text_file.h"
#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/disc_image.h"
#include "platform/host/cdrom/optical_drive.h"
#include "platform/host/text/cp437_text.h"
#include "platform/host_program/shell_word.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The collection's own catalogue: its last collection's last line.
int collectionLines() { return collections[collectionCount - 1].base + collections[collectionCount - 1].count; }
constexpr int namedAtMost = 5;  // lines or modules named for one finding; the rest counted

// A file that cannot be opened gives an empty string, in which checkTextForm() finds nothing to
// report; the failure is left to openTextFile() to show.
std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line an editor shows the byte on (LF, CR LF or CR ending a line).
int editorLine(const std::string& bytes, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    return line;
}

// The first LF that does not follow a CR, or npos.
size_t bareLineFeed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return i;
    return std::string::npos;
}

// Where UTF-8 characters lie, and whether every byte above 127 belongs to one. In code
// page 437 a UTF-8 sequence reads as a frame piece followed by accented letters, which no
// title holds, so any such sequence is taken for UTF-8.
struct Utf8Use {
    std::vector<size_t> offsets;  // the first byte of each character
    // Stays true for plain ASCII too, so callers must also look whether offsets is empty.
    bool throughout = true;
};

Utf8Use utf8In(const std::string& bytes) {
    Utf8Use use;
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const size_t length = utf8SequenceAt(bytes, i, codePoint);
        if (length == 0) {
            // The scan goes on after a byte that fits no sequence, so a mixed text still yields
            // the places of its UTF-8 characters.
            use.throughout = false;
            ++i;
            continue;
        }
        use.offsets.push_back(i);
        i += length;
    }
    return use;
}

// "line 3" or "lines 3, 8, 12 and 40 more", each line named once.
std::string linesNamed(const std::string& bytes, const std::vector<size_t>& offsets) {
    std::vector<int> lines;
    for (size_t offset : offsets) {
        const int line = editorLine(bytes, offset);
        // The offsets come in rising order, so repeated lines are neighbours and a look at the
        // last one is enough.
        if (lines.empty() || lines.back() != line) lines.push_back(line);
    }
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size() && i < namedAtMost; ++i) text += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > namedAtMost) text += " and " + std::to_string(lines.size() - namedAtMost) + " more";
    return text;
}

// The findings, and a progress line on a terminal that each finding first wipes out.
class Report {
public:
    // The progress stream may be null. One that is not a terminal is dropped as well, which keeps
    // the control sequences out of files and pipes.
    Report(std::FILE* out, std::FILE* progress)
        : out_(out), progress_(progress != nullptr && isatty(fileno(progress)) ? progress : nullptr) {}
    void heading(const std::string& text) { say(text + "\n"); }
    void fine(const std::string& text) { say("  ok: " + text + "\n"); }
    void note(const std::string& text) { say("  note: " + text + "\n"); }
    // An empty mend leaves out the second line. Only problems are counted; notes do not change the
    // result of the check.
    void problem(const std::string& text, const std::string& mend) {
        say("  PROBLEM: " + text + "\n" + (mend.empty() ? "" : "    to mend: " + mend + "\n"));
        ++problems_;
    }
    void progress(const std::string& text) {
        if (progress_ == nullptr) return;
        // The carriage return goes back to the line's start and ESC [K wipes from there to its
        // end, after the new text, so a shorter text leaves no tail of a longer one.
        std::fprintf(progress_, "\r%s\033[K", text.c_str());
        std::fflush(progress_);
        progressShown_ = true;
    }
    int problems() const { return problems_; }

private:
    void say(const std::string& text) {
        // Both streams may show on the same terminal. The progress line is wiped and flushed
        // before the finding is written, or the finding would begin behind it.
        if (progressShown_) {
            std::fprintf(progress_, "\r\033[K");
            std::fflush(progress_);
            progressShown_ = false;
        }
        std::fputs(text.c_str(), out_);
        std::fflush(out_);
    }
    std::FILE* out_;
    std::FILE* progress_;
    bool progressShown_ = false;
    int problems_ = 0;
};

// What the system's text-line rules make of a file written on Linux. False when its line
// ends are Linux ones: what the system reads then is one long line, and nothing more is
// worth saying about it until they are mended.
bool checkTextForm(Report& report, const std::string& name, const fs::path& path, const std::string& bytes) {
    const size_t lineFeed = bareLineFeed(bytes);
    if (lineFeed != std::string::npos)
        report.problem(name + " has Linux line ends (LF alone, first on line " +
                           std::to_string(editorLine(bytes, lineFeed)) +
                           "); the system ends a line at CR only, so it reads the lines as one",
                       "unix2dos " + shellWord(path.string()) + "   (unix2dos is in the package dos2unix)");
    // Looked at even when the line ends are wrong, so that one run of the check names both
    // troubles.
    const Utf8Use utf8 = utf8In(bytes);
    if (!utf8.offsets.empty() && utf8.throughout)
        report.problem(name + " is written in UTF-8 (" + linesNamed(bytes, utf8.offsets) +
                           "); the system reads code page 437, so accented letters come out wrong",
                       "iconv -f UTF-8 -t CP437 " + shellWord(path.string()) + " > " +
                           shellWord(path.string() + ".437") + " && mv " + shellWord(path.string() + ".437") + " " +
                           shellWord(path.string()));
    else if (!utf8.offsets.empty())
        report.problem(name + " holds UTF-8 characters amid its code page 437 text (" +
                           linesNamed(bytes, utf8.offsets) +
                           "); the system reads code page 437 only, so they "
                           "come out wrong",
                       "write those lines again in code page 437 (iconv -f UTF-8 -t CP437 converts one such line; "
                       "the whole file would stop at the first code page 437 letter)");
    const size_t endMark = bytes.find('\x1A');
    // A Ctrl-Z as the end mark of a DOS text is no fault: only CR, LF and further Ctrl-Z may
    // follow it. "abc\r\n\x1A" passes, "abc\x1Adef" does not.
    if (endMark != std::string::npos && bytes.find_first_not_of("\x1A\r\n", endMark) != std::string::npos)
        report.problem(name + " has a Ctrl-Z (character 26) on line " + std::to_string(editorLine(bytes, endMark)) +
                           ", which ends the file for the system: nothing after it is read",
                       "remove the Ctrl-Z");
    if (lineFeed == std::string::npos) return true;
    report.note("its lines are looked at once their ends are mended: run the check again then");
    return false;
}

// The host file of a DOS path on the PC's drives, or "" when the system would not find it.
fs::path hostFileOf(Pc& machine, const std::string& dosPath) {
    ResolvedPath resolved;
    // resolve() returns 0 for success; any other result is treated as not found, whatever its
    // reason.
    if (machine.drives.resolve(dosPath, PathWanted::file, resolved) != 0) return fs::path();
    return resolved.hostPath;
}

// The reasons the player cannot be started, or "".
std::string playerFault(Pc& machine, const std::string& program, const fs::path& folder) {
    // The tests go from the name to the file to its permission, and the first that fails gives the
    // reason. The folder serves only for the wording, so a caller that drops the text may pass an
    // empty one.
    if (program.empty()) return "line 1 of VORLANDA.CFG is empty: it names no player";
    const fs::path player = hostFileOf(machine, "C:\\" + program);
    if (player.empty())
        return "the player \"" + program + "\" (line 1 of VORLANDA.CFG) is not a file in " + folder.string();
    if (access(player.c_str(), X_OK) != 0) return "the player " + player.string() + " is not executable";
    return "";
}

// Called after playerFault() has found a fault: a named player that does resolve can then lack
// only its execute permission, which chmod gives. Otherwise the file itself has to be put in
// place.
std::string playerMend(Pc& machine, const std::string& program) {
    const fs::path player = hostFileOf(machine, "C:\\" + program);
    if (!player.empty()) return "chmod +x " + shellWord(player.string());
    return "put the player, or a script that starts it (#!/bin/sh, then exec openmpt123 \"$@\"), in the "
           "program folder under the name on line 1";
}

// The length is passed on because it alone marks the end of the text here, not a closing NUL.
std::string lineOf(const Text& text) { return std::string(text.chars, text.length); }

// The file is read twice: as raw bytes for its form, then line by line through openTextFile() and
// readTextLine(), so that the player's name is the one the system gets. Each fault that makes the
// later steps pointless returns at once.
void checkConfiguration(Report& report, Pc& machine, const fs::path& folder) {
    const fs::path path = hostFileOf(machine, "C:\\VORLANDA.CFG");
    if (path.empty()) {
        report.problem("there is no VORLANDA.CFG in " + folder.string(),
                       "write one with two lines, each ended by CR LF: the player's file name, then its options");
        return;
    }
    const std::string bytes = contentOf(path);
    if (!checkTextForm(report, "VORLANDA.CFG", path, bytes)) return;

    TextFile file;
    Text program, options;
    bool atEnd = true;
    // The tests run in this order because the end can be asked for only once the file is open. A
    // failure of either call is reported like an empty file.
    if (openTextFile(file, "C:\\VORLANDA.CFG") != 0 || textFileAtEnd(file, atEnd) != 0 || atEnd) {
        closeTextFile(file);
        report.problem("VORLANDA.CFG is empty: the system stops with \"Le fichier CFG est vide\"",
                       "write the player's file name on line 1 and its options on line 2, each ended by CR LF");
        return;
    }
    readTextLine(file, program);
    const bool incomplete = textFileAtEnd(file, atEnd) != 0 || atEnd;
    if (!incomplete) readTextLine(file, options);
    closeTextFile(file);
    if (incomplete) {
        report.problem("VORLANDA.CFG holds one line only: the system stops with \"Le fichier CFG est incomplet\"",
                       "add the player's options as line 2 (it may be empty), ended by CR LF");
        return;
    }
    const std::string fault = playerFault(machine, lineOf(program), folder);
    if (!fault.empty())
        report.problem(fault, playerMend(machine, lineOf(program)));
    else
        report.fine("VORLANDA.CFG: the player " + lineOf(program) + " with the options \"" + lineOf(options) + "\"");
}

// Why the line is not in the catalogue's form (the module's path in columns 1-38, filled with
// blanks, then the title, then one last character), or "" when it is.
std::string lineFault(const std::string& line) {
    if (line.empty()) return "it is empty";
    // Columns count from 1 and indexes from 0: the path takes indexes 0 to 37 and the title begins
    // at index 38, so 39 characters are the least that reach it.
    if (line.size() < 39) return "it is shorter than 39 characters: a title begins in column 39";
    const std::string path = line.substr(0, 38);
    const size_t end = path.find(' ');
    if (end == 0) return "it does not begin with the module's path in column 1";
    // Once the path has ended, the rest up to column 38 must be blanks. A path that fills all 38
    // columns has no blank, and end is npos, with which substr() below takes the whole of it.
    if (end != std::string::npos && path.find_first_not_of(' ', end) != std::string::npos)
        return "columns 1-38 hold a blank inside the module's path";
    const std::string modulePath = path.substr(0, end);
    const size_t separator = modulePath.find('\\');
    // Exactly one backslash is wanted, and not in front. In "ROCK\SONG.MOD" it stands at index 4,
    // which leaves "SONG.MOD" as the file.
    if (separator == std::string::npos || separator == 0 || modulePath.find('\\', separator + 1) != std::string::npos)
        return "columns 1-38 do not hold FOLDER\\FILE.MOD";
    if (modulePath.find(':') != std::string::npos) return "the module's path holds a ':'";
    const std::string file = modulePath.substr(separator + 1);
    const size_t dot = file.find('.');
    // The index of the first dot is also the length of the name before it: 4 for "SONG.MOD", 0 for
    // a missing name, above 8 for one too long.
    if (dot == 0 || dot == std::string::npos || dot > 8)
        return "the module's file name is not 1 to 8 characters and .MOD";
    // Taken from the first dot, so "A.B.MOD" has the extension ".B.MOD" and is refused.
    std::string extension = file.substr(dot);
    // toupper() is defined only for values of unsigned char and EOF, and a char above 127 may be
    // negative.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension != ".MOD") return "the module's file name does not end in .MOD";
    if (line.find_first_of("\\:", 38) != std::string::npos)
        return "the title holds a '\\' or ':', which moves the author and file name into it";
    return "";
}

// "1-2850 disc 1, 2851-6152 disc 2, ...", one range a disc.
std::string discRanges() {
    std::string text;
    for (uint16_t i = 0; i < collectionCount; ++i) {
        const Collection& collection = collections[i];
        // Neighbouring collections on the same disc share one range, which is written at the last
        // of them.
        if (i + 1 < collectionCount && collections[i + 1].disc == collection.disc) continue;
        int first = collection.base + 1;
        // Walks back to the first collection of the disc. With bases 0 and 100 and counts 100 and
        // 50, both on disc 1, first goes from 101 to 1 and the range reads "1-150 disc 1".
        for (uint16_t j = i; j > 0 && collections[j - 1].disc == collection.disc; --j)
            first = collections[j - 1].base + 1;
        text += (text.empty() ? "" : ", ") + std::to_string(first) + "-" +
                std::to_string(collection.base + collection.count) + " disc " + std::to_string(collection.disc);
    }
    return text;
}

struct Catalogue {
    // Index i holds line i + 1. Faulty lines stay in, because a line's number picks its disc and a
    // gap would shift all that follow.
    std::vector<std::string> lines;  // as the system reads them
};

// True once the lines have been read, even when problems were reported about them, since the
// modules can still be looked for. False keeps checkCollection() from searching the discs.
bool checkCatalogue(Report& report, Pc& machine, const fs::path& folder, Catalogue& catalogue) {
    const fs::path path = hostFileOf(machine, "C:\\VORLANDA.DAT");
    if (path.empty()) {
        report.problem("there is no VORLANDA.DAT in " + folder.string(),
                       "put the collection's catalogue there (one line per module, ended by CR LF)");
        return false;
    }
    const std::string bytes = contentOf(path);
    if (!checkTextForm(report, "VORLANDA.DAT", path, bytes)) return false;

    TextFile file;
    if (openTextFile(file, "C:\\VORLANDA.DAT") != 0) {
        report.problem("VORLANDA.DAT cannot be read", "chmod a+r " + shellWord(path.string()));
        return false;
    }
    bool atEnd = false;
    Text line;
    // A read that fails ends the loop like the end of the file; a catalogue cut short that way
    // shows in the count of lines below.
    while (textFileAtEnd(file, atEnd) == 0 && !atEnd && readTextLine(file, line) == 0)
        catalogue.lines.push_back(lineOf(line));
    closeTextFile(file);

    std::string named;
    int faulty = 0;
    for (size_t i = 0; i < catalogue.lines.size(); ++i) {
        const std::string fault = lineFault(catalogue.lines[i]);
        if (fault.empty()) continue;
        // The count rises before the comparison, so faults beyond the fifth are still counted,
        // though not named: 8 faults name 5 and add "and 3 more".
        if (++faulty <= namedAtMost) named += "\n    line " + std::to_string(i + 1) + ": " + fault;
    }
    if (faulty > namedAtMost) named += "\n    and " + std::to_string(faulty - namedAtMost) + " more";
    if (faulty > 0)
        report.problem("VORLANDA.DAT: " + std::to_string(faulty) + " of its " + std::to_string(catalogue.lines.size()) +
                           " lines not in the catalogue's form:" + named,
                       "the module's path (FOLDER\\FILE.MOD) from column 1, blanks up to column 38, the title "
                       "from column 39, and one last character, which is not part of the title");
    if (static_cast<int>(catalogue.lines.size()) != collectionLines())
        report.problem("VORLANDA.DAT has " + std::to_string(catalogue.lines.size()) + " lines, the collection's " +
                           std::to_string(collectionLines()) + "; a line's number alone tells its disc (" +
                           discRanges() + "), so the modules are looked for on the wrong discs",
                       "use the collection's own catalogue");
    if (faulty == 0 && static_cast<int>(catalogue.lines.size()) == collectionLines())
        report.fine("VORLANDA.DAT: " + std::to_string(collectionLines()) +
                    " lines in the catalogue's form (the last character of each is not part of its title)");
    return true;
}

// One disc alone in a drive D:, so that its names are looked up as the system's are.
struct DiscToCheck {
    std::string name;  // the folder or image, as the user knows it
    Disc disc;
};

void loadAlone(Drives& drives, const Disc& disc) {
    // Drive 3 is D:, with A: as 0, which is why the lookups on these drives put "D" before their
    // paths.
    drives.map(3, std::make_shared<DiscChanger>(std::vector<Disc>{disc}));
}

// The disc it holds, told by the probe modules as random play tells it; 0 for none.
uint8_t discIn(const Disc& disc) {
    // Fresh drives for this disc alone, so the PC's own drives stay as they were configured.
    Drives drives;
    loadAlone(drives, disc);
    for (const Collection& collection : collections) {
        if (collection.probe == nullptr) continue;
        ResolvedPath resolved;
        // The collection's folder carries on right after the drive letter, so "D" in front
        // completes the path. The first probe found decides, and later collections are not tried.
        if (drives.resolve(std::string("D") + collection.folder + collection.probe, PathWanted::file, resolved) == 0)
            return collection.disc;
    }
    return 0;
}

std::string probeList() {
    std::string list;
    for (const Collection& collection : collections) {
        if (collection.probe == nullptr) continue;
        if (!list.empty()) list += ", ";
        // Leaves out the first two characters of the folder, which only join it to a drive letter.
        list +=
            std::string(collection.folder + 2) + collection.probe + " (disc " + std::to_string(collection.disc) + ")";
    }
    return list;
}

// DOS's CD-ROM extension and DOSBox read an image by its plain ISO 9660 names only.
void noteNamesDosCannotRead(Report& report, const std::string& name, DiscImage& image) {
    std::vector<std::string> examples;
    // The count covers all the names that differ, while examples holds just those to show; when it
    // is the larger, ", ..." follows them.
    const size_t count = image.namesUnlikePlainNames(examples, 3);
    if (count == 0) return;
    std::string shown;
    for (const std::string& example : examples) shown += (shown.empty() ? "" : ", ") + example;
    if (count > examples.size()) shown += ", ...";
    report.note(name + ": the DOS build and DOSBox read its plain ISO 9660 names, in which " + std::to_string(count) +
                (count == 1 ? " name differs" : " names differ") + " (" + shown +
                "): they will not find what lies there (make the image with genisoimage -R -J "
                "-relaxed-filenames, whose plain names keep such names)");
}

// The drive's discs: a changer's folders and images, or the disc where a device is mounted.
std::vector<DiscToCheck> discsOf(Report& report, const DriveOption& drive) {
    std::vector<DiscToCheck> discs;
    for (const std::string& path : drive.paths) {
        std::error_code failure;
        DiscToCheck disc{path, {}};
        std::string error;
        // A path is tried as a folder, then as a block device, and anything else is opened as an
        // image. With the error code given, a path that cannot be examined does not throw but
        // falls through to openFile(), which supplies the reason.
        if (fs::is_directory(path, failure)) {
            disc.disc.folder = fs::absolute(path, failure);
            disc.name = disc.disc.folder.string();
        } else if (fs::is_block_file(path, failure)) {
            // As a run reads the drive: through its mount, or else the disc itself.
            disc.disc.folder = mountPointOf(path, "/proc/self/mounts");
            // The assignment inside the condition is meant: only without a mount point is the disc
            // itself read, and a null result means that there is nothing to check.
            if (disc.disc.folder.empty() && !(disc.disc.image = readDiscOfDevice(path))) {
                report.note(path +
                            " holds no disc that can be read: the modules on its disc were not looked for "
                            "(put the disc in, or give a folder copied from it)");
                // Left out of the list with a note only, so an empty drive does not make the whole
                // check fail.
                continue;
            }
        } else if (!(disc.disc.image = DiscImage::openFile(path, error))) {
            report.problem(path + ": " + error, "give a disc folder, an ISO image or a cue sheet");
            continue;
        }
        // Folders and mounted devices have no image, so this look at the plain names passes them
        // by.
        if (disc.disc.image) noteNamesDosCannotRead(report, disc.name, *disc.disc.image);
        discs.push_back(disc);
    }
    return discs;
}

const Collection& collectionOfLine(size_t index) {
    const uint8_t code = discCodeForLine(static_cast<int16_t>(index + 1 > 32767 ? 32767 : index + 1));
    for (const Collection& collection : collections)
        if (collection.discCode == code) return collection;
    // A code that matches no collection falls to the last one, so there is always something to
    // refer to.
    return collections[collectionCount - 1];
}

// Goes through the whole catalogue but looks up only the lines that belong to this disc. checked
// belongs to the caller and runs on from disc to disc, so the progress is measured against the
// total of them all.
void checkDisc(Report& report, const DiscToCheck& toCheck, uint8_t disc, const Catalogue& catalogue, int& checked,
               int total) {
    Drives drives;
    loadAlone(drives, toCheck.disc);
    int entries = 0, missing = 0;
    std::string named;
    for (size_t i = 0; i < catalogue.lines.size(); ++i) {
        const Collection* collection = &collectionOfLine(i);
        if (collection->disc != disc) continue;
        ++entries;
        Text line;
        // The line goes back into a Text, the form relativeModulePath() takes, so that the path is
        // cut out of it by the same function.
        line.appendBytes(catalogue.lines[i].data(), static_cast<uint16_t>(catalogue.lines[i].size()));
        const std::string relative = lineOf(relativeModulePath(line));
        ResolvedPath resolved;
        // missing rises only when the lookup fails, as && stops before it otherwise; the first
        // five misses are also named.
        if (drives.resolve(std::string("D") + collection->folder + relative, PathWanted::file, resolved) != 0 &&
            ++missing <= namedAtMost)
            named += "\n    line " + std::to_string(i + 1) + ": " + (collection->folder + 2) + relative;
        // Shown at every 250th lookup only, since each showing flushes the stream.
        if (++checked % 250 == 0)
            report.progress("  looking for the modules: " + std::to_string(checked) + " of " + std::to_string(total));
    }
    if (missing > namedAtMost) named += "\n    and " + std::to_string(missing - namedAtMost) + " more";
    if (missing > 0)
        report.problem("disc " + std::to_string(disc) + " in " + toCheck.name + " lacks " + std::to_string(missing) +
                           " of its " + std::to_string(entries) + " modules:" + named,
                       "copy the whole disc, or mend the lines of VORLANDA.DAT that name them");
    else
        report.fine(toCheck.name + " is disc " + std::to_string(disc) + ", with all its " + std::to_string(entries) +
                    " modules");
}

}  // namespace

// Returns 0 when no problem was reported and 1 otherwise, which suits an exit status.
int checkCollection(Pc& machine, const Options& options, std::FILE* out, std::FILE* progress) {
    Report report(out, progress);
    std::error_code failure;
    const fs::path folder = fs::absolute(options.programFolder, failure);
    report.heading("Program folder " + folder.string() + " (drive C:)");
    checkConfiguration(report, machine, folder);
    Catalogue catalogue;
    const bool haveCatalogue = checkCatalogue(report, machine, folder, catalogue);

    // The system takes the highest CD-ROM drive letter and no other.
    const DriveOption* cdrom = nullptr;
    // The comparison is strict, so of two drives with the same letter the first one stays.
    for (const DriveOption& drive : options.cdroms)
        if (cdrom == nullptr || drive.letter > cdrom->letter) cdrom = &drive;
    if (cdrom == nullptr) {
        report.heading("CD-ROM drive");
        report.note(
            "none given (--cdrom D=FOLDER or D=/dev/sr0): the system asks for a disc at every play, and "
            "the modules were not looked for");
    } else {
        report.heading(std::string("CD-ROM drive ") + cdrom->letter + ":");
        for (const DriveOption& drive : options.cdroms)
            if (&drive != cdrom)
                report.note(std::string("drive ") + drive.letter +
                            ": is never read: the system takes the highest "
                            "CD-ROM drive letter, " +
                            cdrom->letter + ":");
        const std::vector<DiscToCheck> toCheck = discsOf(report, *cdrom);
        // Runs parallel to toCheck: entry i is the number of the disc in toCheck[i], or 0 for one
        // not recognised, which is reported here and not searched later.
        std::vector<uint8_t> discs;
        for (const DiscToCheck& disc : toCheck) {
            discs.push_back(discIn(disc.disc));
            if (discs.back() == 0)
                report.problem(disc.name + " holds none of the four discs: it has none of " + probeList(),
                               "give the folder that holds MODULES, as copied from the disc");
        }
        int total = 0;
        // Counts the lookups to come. A disc given twice is counted twice, just as it is searched
        // twice, so the progress ends at the total.
        for (size_t i = 0; i < catalogue.lines.size(); ++i)
            for (uint8_t disc : discs) total += collectionOfLine(i).disc == disc;
        int checked = 0;
        // Without a usable catalogue the loop does not start, though the discs have still been
        // recognised and reported on above.
        for (size_t i = 0; haveCatalogue && i < toCheck.size(); ++i)
            if (discs[i] != 0) checkDisc(report, toCheck[i], discs[i], catalogue, checked, total);
    }
    if (report.problems() == 0)
        report.heading("All is well.");
    else
        report.heading(std::to_string(report.problems()) + (report.problems() == 1 ? " problem" : " problems") +
                       " found.");
    return report.problems() == 0 ? 0 : 1;
}

// Returns "" when all is well, but also when the file is missing, cannot be opened or is empty, so
// an empty result does not prove that the player will start.
std::string startUpWarning(Pc& machine) {
    const fs::path path = hostFileOf(machine, "C:\\VORLANDA.CFG");
    if (path.empty()) return "";
    const std::string bytes = contentOf(path);
    // Tested before any line is read, because with bare LFs the first line would run on into the
    // second and the player's name would be wrong.
    if (bareLineFeed(bytes) != std::string::npos) return "VORLANDA.CFG has Linux line ends (LF)";
    TextFile file;
    Text program;
    bool atEnd = true;
    if (openTextFile(file, "C:\\VORLANDA.CFG") != 0) return "";
    // atEnd starts as true and becomes false only when there is a line to read, so the test below
    // also catches a failed call that left it alone.
    if (textFileAtEnd(file, atEnd) == 0 && !atEnd) readTextLine(file, program);
    closeTextFile(file);
    if (atEnd) return "";
    // Only whether there is a fault matters here, as the warning has its own wording; hence the
    // empty folder.
    const std::string fault = playerFault(machine, lineOf(program), fs::path());
    if (fault.empty()) return "";
    return "the player " + lineOf(program) + " of VORLANDA.CFG cannot be started";
}

}  // namespace host
