#include "linux_program/check.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/catalogue.h"
#include "common/text_file.h"
#include "linux_program/player_script.h"
#include "linux_program/shell_word.h"
#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/disc_image.h"
#include "platform/host/cdrom/optical_drive.h"
#include "platform/host/dos_services/program_runner.h"
#include "platform/host/text/regular_file.h"
#include "platform/host/text/words.h"
#include "terminal/cp437_text.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr int namedAtMost = 5;  // lines or modules named for one finding; the rest counted
// The most of VORLANDA.CFG or VORLANDA.DAT that is read: the collection's catalogue is
// under 1 MB.
constexpr off_t largestRead = 64 << 20;

bool readBounded(const fs::path& path, std::string& bytes, std::string& reason) {
    return readRegularFile(path, largestRead, bytes, reason);
}

// A name from a file of the system's, as a person can read it: code page 437 shown in UTF-8.
std::string shownName(const std::string& cp437) { return printableUtf8(utf8OfCp437(cp437)); }

// The line an editor shows the byte on (LF, CR LF or CR ending a line).
int editorLine(const std::string& bytes, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    return line;
}

// The line the system reads the byte on: every CR ends a line for it.
int systemLine(const std::string& bytes, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i) line += bytes[i] == '\r';
    return line;
}

// The LFs that do not follow a CR, and the line ends the system reads (CR, with or without
// its LF).
struct LineEnds {
    std::vector<size_t> bareLineFeeds;
    size_t carriageReturns = 0;
    // Linux line ends: LF alone ends at least as many lines as CR does.
    bool fromLinux() const { return !bareLineFeeds.empty() && bareLineFeeds.size() >= carriageReturns; }
};

LineEnds lineEndsOf(const std::string& bytes) {
    LineEnds ends;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') ++ends.carriageReturns;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ends.bareLineFeeds.push_back(i);
    }
    return ends;
}

// "line 3" or "lines 3, 8, 12 and 40 more" for numbers in ascending order, each named once.
std::string linesListed(const std::vector<int>& numbers) {
    std::vector<int> lines;
    for (int line : numbers)
        if (lines.empty() || lines.back() != line) lines.push_back(line);
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size() && i < namedAtMost; ++i) text += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > namedAtMost) text += " and " + std::to_string(lines.size() - namedAtMost) + " more";
    return text;
}

// Where UTF-8 characters lie, and whether every byte above 127 belongs to one. In code
// page 437 a UTF-8 sequence reads as a frame piece followed by accented letters, which no
// title holds, so any such sequence is taken for UTF-8.
struct Utf8Use {
    std::vector<size_t> offsets;  // the first byte of each character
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
            use.throughout = false;
            ++i;
            continue;
        }
        use.offsets.push_back(i);
        i += length;
    }
    return use;
}

// The lines an editor shows the bytes on.
std::string linesNamed(const std::string& bytes, const std::vector<size_t>& offsets) {
    std::vector<int> lines;
    for (size_t offset : offsets) lines.push_back(editorLine(bytes, offset));
    return linesListed(lines);
}

// The findings, and a progress line on a terminal that each finding first wipes out. What they
// quote of files and names could drive the terminal: each text is made printable here.
class Report {
public:
    Report(std::FILE* out, std::FILE* progress)
        : out_(out), progress_(progress != nullptr && isatty(fileno(progress)) ? progress : nullptr) {}
    void heading(const std::string& text) { say(printableLines(text) + "\n"); }
    void fine(const std::string& text) { say("  ok: " + printableLines(text) + "\n"); }
    void note(const std::string& text) { say("  note: " + printableLines(text) + "\n"); }
    void problem(const std::string& text, const std::string& mend) {
        say("  PROBLEM: " + printableLines(text) + "\n" +
            (mend.empty() ? "" : "    to mend: " + printableLines(mend) + "\n"));
        ++problems_;
    }
    void progress(const std::string& text) {
        if (progress_ == nullptr) return;
        std::fprintf(progress_, "\r%s\033[K", printableUtf8(text).c_str());
        std::fflush(progress_);
        progressShown_ = true;
    }
    int problems() const { return problems_; }

private:
    void say(const std::string& text) {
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
    const LineEnds ends = lineEndsOf(bytes);
    if (ends.fromLinux()) {
        report.problem(name + " has Linux line ends (LF alone, first on line " +
                           std::to_string(editorLine(bytes, ends.bareLineFeeds.front())) +
                           "); the system ends a line at CR only, so it reads the lines as one",
                       "unix2dos " + shellWord(path.string()) + "   (unix2dos is in the package dos2unix)");
    } else if (!ends.bareLineFeeds.empty()) {
        // One LF alone amid CR LF ends: a line the system reads whole and an editor splits.
        std::vector<int> lines;
        for (size_t offset : ends.bareLineFeeds) lines.push_back(systemLine(bytes, offset));
        report.problem(name + " has a LF without its CR inside " + linesListed(lines) +
                           " (as the system counts lines, at CR): the system reads it as a character of the "
                           "line, and an editor shows two lines there",
                       "remove that LF, or join the two lines in an editor that keeps CR LF ends (not unix2dos: "
                       "it would make two lines of it, and every later line would move to the next number)");
    }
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
    if (endMark != std::string::npos && bytes.find_first_not_of("\x1A\r\n", endMark) != std::string::npos)
        report.problem(name + " has a Ctrl-Z (character 26) on line " + std::to_string(editorLine(bytes, endMark)) +
                           ", which ends the file for the system: nothing after it is read",
                       "remove the Ctrl-Z");
    if (!ends.fromLinux()) return true;
    report.note("its lines are looked at once their ends are mended: run the check again then");
    return false;
}

// The host file of a DOS path on the PC's drives, or "" when the system would not find it.
fs::path hostFileOf(Pc& machine, const std::string& dosPath) {
    ResolvedPath resolved;
    if (machine.drives.resolve(dosPath, PathWanted::file, resolved) != 0) return fs::path();
    return resolved.hostPath;
}

// The reasons the player cannot be started, or "".
std::string playerFault(Pc& machine, const std::string& program, const fs::path& folder) {
    if (program.empty()) return "line 1 of VORLANDA.CFG is empty: it names no player";
    const fs::path player = hostFileOf(machine, "C:\\" + program);
    if (player.empty())
        return "the player \"" + shownName(program) + "\" (line 1 of VORLANDA.CFG) is not a file in " + folder.string();
    if (access(player.c_str(), X_OK) != 0) return "the player " + player.string() + " is not executable";
    return "";
}

std::string playerMend(Pc& machine, const std::string& program) {
    const fs::path player = hostFileOf(machine, "C:\\" + program);
    if (!player.empty()) return "chmod +x " + shellWord(player.string());
    return "put the player, or a script that starts it (#!/bin/sh, then exec quorvista-play \"$@\"), in the "
           "program folder under the name on line 1";
}

std::string lineOf(const Text& text) { return std::string(text.chars, text.length); }

// A file of the system's, read as a regular file; false with the problem said when it is
// none.
bool readSystemFile(Report& report, const std::string& name, const fs::path& path, std::string& bytes) {
    std::string reason;
    if (readBounded(path, bytes, reason)) return true;
    report.problem(name + " (" + path.string() + ") " + reason, "put a regular file there under that name");
    return false;
}

// The program a player script hands over to, when it names one that is not there: false
// with the problem said.
bool checkPlayerScript(Report& report, const fs::path& player, const std::string& program) {
    const std::string missing = missingProgramOfScript(player);
    if (missing.empty()) return true;
    report.problem("the player " + shownName(program) + " " + missing,
                   "install that program, or change " + shellWord(player.string()) + " to start one that is installed");
    return false;
}

// Our player plays the module it is given alone, or renders it with --render FILE; with
// anything else it prints its usage and ends with exit code 2.
bool ourPlayerTakes(const std::vector<std::string>& wordsBeforeModule) {
    return wordsBeforeModule.empty() || (wordsBeforeModule.size() == 2 && wordsBeforeModule[0] == "--render");
}

std::string wordsShown(const std::vector<std::string>& words) {
    std::string shown;
    for (const std::string& word : words) {
        if (!shown.empty()) shown += ' ';
        shown += shownName(word);
    }
    return shown;
}

constexpr char ourPlayer[] = "quorvista-play";

// Options that our player, started as the player or by the player script, will refuse:
// what is wrong, and how to mend it; empty when nothing is.
struct Refusal {
    std::string problem, mend;
};

Refusal ourPlayersRefusal(const fs::path& player, const std::string& optionLine) {
    std::error_code failure;
    HandOver handOver;
    std::string startedBy;  // how the script starts it, "" when the player is ours itself
    if (fs::canonical(player, failure).filename() != ourPlayer) {
        if (!handOverOfScript(player, handOver) || fs::path(handOver.program).filename() != ourPlayer) return {};
        startedBy = player.filename().string() + " (line " + std::to_string(handOver.line) + ")";
    }
    // The command tail is split at blanks, as the player is given it.
    std::vector<std::string> options;
    for (const std::string& word : piecesOf(optionLine, ' '))
        if (!word.empty()) options.push_back(word);
    std::vector<std::string> words = handOver.wordsBefore;
    words.insert(words.end(), options.begin(), options.end());
    if (ourPlayerTakes(words)) return {};
    const std::string given =
        (options.empty() ? std::string() : "line 2 of VORLANDA.CFG gives it \"" + wordsShown(options) + "\"") +
        (options.empty() || handOver.wordsBefore.empty() ? "" : ", and ") +
        (handOver.wordsBefore.empty() ? std::string()
                                      : startedBy + " gives it \"" + wordsShown(handOver.wordsBefore) + "\"");
    return {std::string("the player is ") + ourPlayer + (startedBy.empty() ? "" : ", started by " + startedBy) +
                ", which takes the module alone; " + given +
                ": it would print its usage and end with exit code 2 at every play",
            options.empty() ? "give it the module alone: exec quorvista-play \"$@\""
                            : "leave line 2 of VORLANDA.CFG empty"};
}

// False with the problem said when our player will refuse its options.
bool checkOurPlayersOptions(Report& report, const fs::path& player, const std::string& optionLine) {
    const Refusal refusal = ourPlayersRefusal(player, optionLine);
    if (refusal.problem.empty()) return true;
    report.problem(refusal.problem, refusal.mend);
    return false;
}

void checkConfiguration(Report& report, Pc& machine, const fs::path& folder) {
    const fs::path path = hostFileOf(machine, "C:\\VORLANDA.CFG");
    if (path.empty()) {
        report.problem("there is no VORLANDA.CFG in " + folder.string(),
                       "write one with two lines, each ended by CR LF: the player's file name, then its options");
        return;
    }
    std::string bytes;
    if (!readSystemFile(report, "VORLANDA.CFG", path, bytes) || !checkTextForm(report, "VORLANDA.CFG", path, bytes))
        return;

    TextFile file;
    Text program, options;
    bool atEnd = true;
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
    if (!startsPrograms() && !lineOf(program).empty()) {
        report.fine("VORLANDA.CFG: the player " + shownName(lineOf(program)) +
                    " is not started here: the page plays the modules itself");
        return;
    }
    const std::string fault = playerFault(machine, lineOf(program), folder);
    if (!fault.empty()) {
        report.problem(fault, playerMend(machine, lineOf(program)));
        return;
    }
    const fs::path player = hostFileOf(machine, "C:\\" + lineOf(program));
    if (!checkPlayerScript(report, player, lineOf(program)) || !checkOurPlayersOptions(report, player, lineOf(options)))
        return;
    report.fine("VORLANDA.CFG: the player " + shownName(lineOf(program)) + " with the options \"" +
                shownName(lineOf(options)) + "\"");
}

// Why a line is not in the catalogue's form, in words.
const char* lineFault(LineForm form) {
    switch (form) {
        case LineForm::sound: break;
        case LineForm::empty: return "it is empty";
        case LineForm::shorterThanTitle: return "it is shorter than 39 characters: a title begins in column 39";
        case LineForm::pathNotAtColumn1: return "it does not begin with the module's path in column 1";
        case LineForm::blankInPath: return "columns 1-38 hold a blank inside the module's path";
        case LineForm::notFolderAndFile: return "columns 1-38 do not hold FOLDER\\FILE.MOD";
        case LineForm::colonInPath: return "the module's path holds a ':'";
        case LineForm::fileNameLength: return "the module's file name is not 1 to 8 characters and .MOD";
        case LineForm::notModExtension: return "the module's file name does not end in .MOD";
        case LineForm::separatorInTitle:
            return "the title holds a '\\' or ':', which moves the author and file name into it";
    }
    return "";
}

// "1-2850 disc 1, 2851-6152 disc 2, ...", one range a disc.
std::string discRanges() {
    std::string text;
    for (uint8_t disc = 1; disc <= collections[collectionCount - 1].disc; ++disc)
        text += (text.empty() ? "" : ", ") + std::to_string(firstLineOfDisc(disc)) + "-" +
                std::to_string(lastLineOfDisc(disc)) + " disc " + std::to_string(disc);
    return text;
}

// The collection of a catalogue line, by its number (1-based) as the system counts it.
const Collection& collectionOf(size_t lineNumber) {
    return collections[collectionOfLine(static_cast<int16_t>(lineNumber > 32767 ? 32767 : lineNumber))];
}

// What the modules are looked for by: each line's relative module path, as random play
// takes it from the line.
struct Catalogue {
    std::vector<std::string> modulePaths;
};

bool checkCatalogue(Report& report, Pc& machine, const fs::path& folder, Catalogue& catalogue) {
    const fs::path path = hostFileOf(machine, "C:\\VORLANDA.DAT");
    if (path.empty()) {
        report.problem("there is no VORLANDA.DAT in " + folder.string(),
                       "put the collection's catalogue there (one line per module, ended by CR LF)");
        return false;
    }
    std::string bytes;
    if (!readSystemFile(report, "VORLANDA.DAT", path, bytes) || !checkTextForm(report, "VORLANDA.DAT", path, bytes))
        return false;

    TextFile file;
    if (openTextFile(file, "C:\\VORLANDA.DAT") != 0) {
        report.problem("VORLANDA.DAT cannot be read", "chmod a+r " + shellWord(path.string()));
        return false;
    }
    bool atEnd = false;
    Text line;
    std::string named;
    int faulty = 0;
    while (textFileAtEnd(file, atEnd) == 0 && !atEnd && readTextLine(file, line) == 0) {
        catalogue.modulePaths.push_back(lineOf(relativeModulePath(line)));
        const LineForm form = lineFormOf(line);
        if (form != LineForm::sound && ++faulty <= namedAtMost)
            named += "\n    line " + std::to_string(catalogue.modulePaths.size()) + ": " + lineFault(form);
    }
    closeTextFile(file);

    if (faulty > namedAtMost) named += "\n    and " + std::to_string(faulty - namedAtMost) + " more";
    if (faulty > 0)
        report.problem("VORLANDA.DAT: " + std::to_string(faulty) + " of its " +
                           std::to_string(catalogue.modulePaths.size()) + " lines not in the catalogue's form:" + named,
                       "the module's path (FOLDER\\FILE.MOD) from column 1, blanks up to column 38, the title "
                       "from column 39, and one last character, which is not part of the title");
    const size_t lines = catalogue.modulePaths.size();
    if (lines < static_cast<size_t>(collectionLines)) {
        std::string without;  // the discs whose lines it does not reach
        for (uint8_t disc = 1; disc <= collections[collectionCount - 1].disc; ++disc)
            if (lines < static_cast<size_t>(firstLineOfDisc(disc)))
                without += (without.empty() ? "" : ", ") + std::to_string(disc);
        report.note("VORLANDA.DAT has " + std::to_string(lines) + " lines, the collection's " +
                    std::to_string(collectionLines) + ": a line's number alone tells its disc (" + discRanges() + ")" +
                    (without.empty()
                         ? std::string()
                         : "; it has no line for disc " + without + ", where random play would find no line to play"));
    } else if (lines > static_cast<size_t>(collectionLines)) {
        report.note("VORLANDA.DAT has " + std::to_string(lines) + " lines, the collection's " +
                    std::to_string(collectionLines) + ": the lines after " + std::to_string(collectionLines) +
                    " count as disc " + std::to_string(collections[collectionCount - 1].disc) +
                    "'s, and random play never draws them");
    }
    if (faulty == 0)
        report.fine("VORLANDA.DAT: " + std::to_string(lines) +
                    " lines in the catalogue's form (the last character of each is not part of its title)");
    return true;
}

// The configuration file a drive can be given in: the one read, else the default one.
std::string configurationFileNamed(const Options& options) {
    if (!options.configRead.empty()) return "the configuration file " + options.configRead;
    const std::string path = defaultConfigPath();
    return path.empty() ? std::string("a configuration file (--config FILE)") : "the configuration file " + path;
}

constexpr char noCdromDrive[] = "no CD-ROM drive given: the system asks for a disc at every play and never finds one";

std::string cdromMend(const Options& options) {
    return "give one with --cdrom D=FOLDER (or an ISO image, a cue sheet, /dev/sr0) on the command line or as a "
           "line of " +
           configurationFileNamed(options);
}

// One disc alone in a drive D:, so that its names are looked up as the system's are.
struct DiscToCheck {
    std::string name;  // the folder or image, as the user knows it
    Disc disc;
};

void loadAlone(Drives& drives, const Disc& disc) {
    drives.map(3, std::make_shared<DiscChanger>(std::vector<Disc>{disc}));
}

// The disc a folder or image holds: told by the probe modules as random play tells it, or
// else by the collection folders it holds (random play cannot tell it then); 0 for none.
struct DiscFound {
    uint8_t disc = 0;
    bool byProbe = false;
};

DiscFound discIn(const Disc& disc) {
    Drives drives;
    loadAlone(drives, disc);
    Text folders[collectionCount];
    for (uint16_t i = 0; i < collectionCount; ++i) folders[i] = collectionFolderOn('D', i);
    auto exists = [&drives](const Text& path, PathWanted wanted) {
        ResolvedPath resolved;
        return drives.resolve(lineOf(path), wanted, resolved) == 0;
    };
    const int16_t first =
        collectionToldByProbes(folders, [&](const Text& probe) { return exists(probe, PathWanted::file); });
    if (first >= 0) return {collections[first].disc, true};
    for (uint16_t i = 0; i < collectionCount; ++i)
        if (exists(folders[i], PathWanted::folder)) return {collections[i].disc, false};
    return {};
}

// A collection's folder or probe as the user finds it on the disc: MODULES\AUTHORS.A-F.
std::string onDisc(const Collection& collection, const char* below = "") {
    std::string path = collection.folder + 2;  // behind ":\\"
    if (*below == 0) path.pop_back();          // its closing '\\'
    return path + below;
}

std::string probeList() {
    std::string list;
    for (const Collection& collection : collections) {
        if (collection.probe == nullptr) continue;
        if (!list.empty()) list += ", ";
        list += onDisc(collection, collection.probe) + " (disc " + std::to_string(collection.disc) + ")";
    }
    return list;
}

std::string folderList() {
    std::string list;
    for (const Collection& collection : collections) list += (list.empty() ? "" : ", ") + onDisc(collection);
    return list;
}

// DOS's CD-ROM extension and DOSBox read an image by its plain ISO 9660 names only: the
// images whose plain names differ from the names the program reads, each with a few of them.
struct NamesDosCannotRead {
    std::vector<std::string> images;
    std::string shown;  // "disc1.iso (4 names: MODULES/AUTHORS.A-F, ...)", for all of them
};

void gatherNamesDosCannotRead(NamesDosCannotRead& gathered, const std::string& name, DiscImage& image) {
    std::vector<std::string> examples;
    const size_t count = image.namesUnlikePlainNames(examples, 2);
    if (count == 0) return;
    std::string shown;
    for (const std::string& example : examples) shown += (shown.empty() ? "" : ", ") + example;
    if (count > examples.size()) shown += ", ...";
    gathered.images.push_back(name);
    gathered.shown += (gathered.shown.empty() ? "" : "; ") + name + " (" + std::to_string(count) +
                      (count == 1 ? " name: " : " names: ") + shown + ")";
}

// A folder as a writer of plain ISO 9660 names (genisoimage without -R -J) makes it: every
// character but A-Z, 0-9, "_" and a dot becomes "_" (AUTHORS.A-F is AUTHORS.A_F); "" when
// the name is made unchanged.
std::string plainNameOf(std::string path) {
    bool changed = false;
    for (char& c : path)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '\\')) {
            c = '_';
            changed = true;
        }
    return changed ? path : "";
}

// When an image of plain names only holds one of the folders (MODULES\AUTHORS.A-F) under its
// writer's name for it, how that came; "" otherwise.
std::string namesChangedByTheWriter(const DiscToCheck& toCheck, const std::vector<std::string>& below) {
    if (!toCheck.disc.image || !toCheck.disc.image->plainNamesOnly()) return "";
    std::vector<std::string> folders;
    for (const Collection& collection : collections) folders.push_back(onDisc(collection));
    folders.insert(folders.end(), below.begin(), below.end());
    Drives drives;
    loadAlone(drives, toCheck.disc);
    for (const std::string& folder : folders) {
        const std::string plain = plainNameOf(folder);
        ResolvedPath resolved;
        if (plain.empty() || drives.resolve("D:\\" + plain, PathWanted::folder, resolved) != 0) continue;
        return "it was made without Rock Ridge or Joliet names, and its writer changed the names to its rules for "
               "plain ISO 9660 names: it has " +
               plain + " for " + folder + " (and a long name is cut to 8 characters)";
    }
    return "";
}

constexpr char makeImageAgain[] =
    "make the image again from the disc's folder with genisoimage -R -J -relaxed-filenames -o IMAGE.iso FOLDER";

// The drive's discs: a changer's folders and images, or the disc where a device is mounted.
std::vector<DiscToCheck> discsOf(Report& report, const DriveOption& drive, NamesDosCannotRead& dosNames) {
    std::vector<DiscToCheck> discs;
    for (const std::string& path : drive.paths) {
        std::error_code failure;
        DiscToCheck disc{path, {}};
        std::string error;
        if (fs::is_directory(path, failure)) {
            disc.disc.folder = fs::absolute(path, failure);
            disc.name = disc.disc.folder.string();
        } else if (fs::is_block_file(path, failure)) {
            // As a run reads the drive: through its mount, or else the disc itself.
            disc.disc.folder = mountPointOf(path, "/proc/self/mounts");
            if (disc.disc.folder.empty() && !(disc.disc.image = readDiscOfDevice(path))) {
                report.note(path +
                            " holds no disc that can be read: the modules on its disc were not looked for "
                            "(put the disc in, or give a folder copied from it)");
                continue;
            }
        } else if (!(disc.disc.image = DiscImage::openFile(path, error))) {
            report.problem(fromOrigin(drive, path + ": " + error), "give a disc folder, an ISO image or a cue sheet");
            continue;
        }
        if (disc.disc.image && !disc.disc.image->readingNote().empty())
            report.note(path + ": " + disc.disc.image->readingNote());
        if (disc.disc.image) gatherNamesDosCannotRead(dosNames, disc.name, *disc.disc.image);
        discs.push_back(disc);
    }
    return discs;
}

void checkDisc(Report& report, const DiscToCheck& toCheck, uint8_t disc, const Catalogue& catalogue, int& checked,
               int total) {
    Drives drives;
    loadAlone(drives, toCheck.disc);
    int entries = 0, missing = 0;
    std::string named, folder;
    std::vector<size_t> lines;  // of the modules in folder, one after another in the catalogue
    std::vector<std::string> names;
    std::vector<uint16_t> codes;
    std::vector<std::string> missingFolders;  // of the modules named
    // The modules of one folder are looked for at one time.
    auto lookInFolder = [&] {
        drives.resolveFiles(folder, names, codes);
        for (size_t k = 0; k < lines.size(); ++k) {
            const size_t line = lines[k];
            if (codes[k] != 0 && ++missing <= namedAtMost) {
                named += "\n    line " + std::to_string(line + 1) + ": " + (collectionOf(line + 1).folder + 2) +
                         shownName(catalogue.modulePaths[line]);
                missingFolders.push_back(folder.substr(3));  // behind "D:\\"
            }
            if (++checked % 250 == 0)
                report.progress("  looking for the modules: " + std::to_string(checked) + " of " +
                                std::to_string(total));
        }
        lines.clear();
        names.clear();
    };
    for (size_t i = 0; i < catalogue.modulePaths.size(); ++i) {
        const Collection& collection = collectionOf(i + 1);
        if (collection.disc != disc) continue;
        ++entries;
        const std::string& relative = catalogue.modulePaths[i];
        const size_t split = relative.find_last_of('\\');
        const std::string inFolder = std::string(1, 'D') + collection.folder +
                                     (split == std::string::npos ? std::string() : relative.substr(0, split));
        if (inFolder != folder && !lines.empty()) lookInFolder();
        folder = inFolder;
        lines.push_back(i);
        names.push_back(split == std::string::npos ? relative : relative.substr(split + 1));
    }
    if (!lines.empty()) lookInFolder();
    if (missing > namedAtMost) named += "\n    and " + std::to_string(missing - namedAtMost) + " more";
    const std::string changed = missing > 0 ? namesChangedByTheWriter(toCheck, missingFolders) : "";
    if (entries == 0)
        report.note(toCheck.name + " is disc " + std::to_string(disc) + ", for which VORLANDA.DAT has no line");
    else if (!changed.empty())
        report.problem("disc " + std::to_string(disc) + " in " + toCheck.name + " lacks " + std::to_string(missing) +
                           " of its " + std::to_string(entries) + " modules:" + named + "\n    " + changed,
                       makeImageAgain);
    else if (missing > 0)
        report.problem("disc " + std::to_string(disc) + " in " + toCheck.name + " lacks " + std::to_string(missing) +
                           " of its " + std::to_string(entries) + " modules:" + named,
                       "copy the whole disc, or mend the lines of VORLANDA.DAT that name them");
    else
        report.fine(toCheck.name + " is disc " + std::to_string(disc) + ", with all its " + std::to_string(entries) +
                    " modules");
}

}  // namespace

int checkCollection(Pc& machine, const Options& options, std::FILE* out, std::FILE* progress) {
    Report report(out, progress);
    std::error_code failure;
    const fs::path folder = fs::absolute(options.programFolder, failure).lexically_normal();
    if (!options.configRead.empty())
        report.heading("Options from " + options.configRead + ", and from the command line over them");
    else
        report.heading("Options from the command line alone; configuration file: " +
                       (options.configNote.empty() ? std::string("none read") : options.configNote));
    report.heading("Program folder " + folder.string() + " (drive C:)");
    checkConfiguration(report, machine, folder);
    Catalogue catalogue;
    const bool haveCatalogue = checkCatalogue(report, machine, folder, catalogue);

    NamesDosCannotRead dosNames;
    // The system takes the highest CD-ROM drive letter and no other.
    const DriveOption* cdrom = nullptr;
    for (const DriveOption& drive : options.cdroms)
        if (cdrom == nullptr || drive.letter > cdrom->letter) cdrom = &drive;
    if (cdrom == nullptr) {
        report.heading("CD-ROM drive");
        report.problem(std::string(noCdromDrive) + "; the modules were not looked for", cdromMend(options));
    } else {
        report.heading(std::string("CD-ROM drive ") + cdrom->letter + ":");
        for (const DriveOption& drive : options.cdroms)
            if (&drive != cdrom)
                report.note(std::string("drive ") + drive.letter +
                            ": is never read: the system takes the highest "
                            "CD-ROM drive letter, " +
                            cdrom->letter + ":");
        const std::vector<DiscToCheck> toCheck = discsOf(report, *cdrom, dosNames);
        std::vector<uint8_t> discs;
        for (const DiscToCheck& disc : toCheck) {
            const DiscFound found = discIn(disc.disc);
            discs.push_back(found.disc);
            const Collection& first = collections[firstCollectionOf(found.disc == 0 ? 1 : found.disc)];
            const std::string probe = first.probe != nullptr ? onDisc(first, first.probe) : "";
            const std::string changed = namesChangedByTheWriter(disc, {probe.substr(0, probe.find_last_of('\\'))});
            if (found.disc == 0 && !changed.empty())
                report.problem(disc.name + " holds none of the four discs as the system names their files: " + changed,
                               makeImageAgain);
            else if (found.disc == 0)
                report.problem(disc.name + " holds none of the four discs: it has none of " + probeList() +
                                   ", nor any of the folders " + folderList(),
                               "give the folder that holds MODULES, as copied from the disc");
            else if (!found.byProbe)
                report.problem(
                    disc.name + " holds " + onDisc(first) + ", but random play cannot tell it for disc " +
                        std::to_string(found.disc) + ": it looks for the module " + onDisc(first, first.probe) +
                        ", which is not there" + (changed.empty() ? "" : " as the system names it: " + changed),
                    changed.empty() ? "put a module under that name there (random play only looks whether it is there)"
                                    : makeImageAgain);
        }
        int total = 0;
        for (size_t i = 0; i < catalogue.modulePaths.size(); ++i)
            for (uint8_t disc : discs) total += collectionOf(i + 1).disc == disc;
        int checked = 0;
        for (size_t i = 0; haveCatalogue && i < toCheck.size(); ++i)
            if (discs[i] != 0) checkDisc(report, toCheck[i], discs[i], catalogue, checked, total);
    }
    if (!dosNames.images.empty())
        report.note(std::string(dosNames.images.size() == 1 ? "this image serves" : "these images serve") +
                    " the Linux program only: the DOS build and DOSBox read plain ISO 9660 names, which differ "
                    "from the names read here in " +
                    dosNames.shown + "; for DOS too, make " + (dosNames.images.size() == 1 ? "it" : "them") +
                    " with genisoimage -R -J -relaxed-filenames, whose plain names keep such names");
    if (report.problems() == 0 && !dosNames.images.empty())
        report.heading(
            "All is well for the Linux program; the images serve it only (the DOS build and DOSBox "
            "cannot read their names).");
    else if (report.problems() == 0)
        report.heading("All is well.");
    else
        report.heading(std::to_string(report.problems()) + (report.problems() == 1 ? " problem" : " problems") +
                       " found.");
    return report.problems() == 0 ? 0 : 1;
}

std::string noCdromDriveWarning(const Options& options) {
    if (!options.cdroms.empty() || options.demo) return "";
    return std::string(noCdromDrive) + "; " + cdromMend(options);
}

bool catalogueInProgramFolder(Pc& machine) { return !hostFileOf(machine, "C:\\VORLANDA.DAT").empty(); }

std::string noCatalogueAdvice(const std::string& programFolder) {
    std::error_code failure;
    std::string folder = fs::absolute(programFolder, failure).lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return "quorvista: " + folder +
           " holds no VORLANDA.DAT: give the folder of the collection (quorvista FOLDER), try the demo "
           "collection (quorvista --demo), look at a folder with quorvista --check FOLDER, or see quorvista "
           "--help\n";
}

std::string startUpRefusal(Pc& machine) {
    for (const char* name : {"VORLANDA.CFG", "VORLANDA.DAT"}) {
        // The lookup's own lstat may have told a regular file already.
        ResolvedPath resolved;
        if (machine.drives.resolve(std::string("C:\\") + name, PathWanted::file, resolved) != 0 ||
            resolved.hostPath.empty() || resolved.regularFile)
            continue;
        std::string reason;
        if (!isRegularFile(resolved.hostPath, reason))
            return std::string(name) + " (" + resolved.hostPath.string() + ") " + reason +
                   ": the system reads it as a file";
    }
    return "";
}

std::string startUpWarning(Pc& machine) {
    const fs::path path = hostFileOf(machine, "C:\\VORLANDA.CFG");
    std::string bytes, reason;
    if (path.empty() || !readBounded(path, bytes, reason)) return "";
    if (lineEndsOf(bytes).fromLinux()) return "VORLANDA.CFG has Linux line ends (LF)";
    // Line 1 as the system reads it, from the bytes read already (opening the file again
    // through the system's reader cost more than the rest of this check at every start): the
    // file ends at its first Ctrl-Z, the line at its CR, and a Text keeps 255 characters.
    if (bytes.empty() || bytes[0] == '\x1A') return "";
    const std::string program = bytes.substr(0, std::min(bytes.find_first_of("\r\x1A"), size_t{Text::capacity}));
    const std::string fault = playerFault(machine, program, fs::path());
    if (!fault.empty()) return "the player " + shownName(program) + " of VORLANDA.CFG cannot be started";
    // Line 2 as the system reads it, when there is one.
    const size_t lineEnd = bytes.find('\r');
    if (lineEnd == std::string::npos || bytes.find('\x1A') < lineEnd) return "";
    const size_t second = lineEnd + (bytes.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1);
    const std::string options =
        bytes.substr(second, std::min(bytes.find_first_of("\r\x1A", second) - second, size_t{Text::capacity}));
    if (ourPlayersRefusal(hostFileOf(machine, "C:\\" + program), options).problem.empty()) return "";
    return std::string("the player ") + ourPlayer + " will refuse the options it is given, at every play";
}

}  // namespace host
