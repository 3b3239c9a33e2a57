/*
 * Builds one Options out of the command line and the configuration file, then checks that the
 * result makes sense as a whole. parseOptions scans the command line twice: first into a scratch
 * copy, to learn which file to read and what must give way, then again over the file's values so
 * that the later ones win. A line of the file is turned into a small command line of its own and
 * goes through the same parseWords and takeValue, so both sources share one syntax. The scans use
 * getopt's global variables, so two of them must not run at the same time. Errors travel back as
 * false with a one-line text, to which the file name and line number are added for a line of the
 * file.
 */
#include "linux_program/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "linux_program/shell_path.h"
#include "platform/host/frontend/key_script.h"
#include "platform/host/services/clock.h"
#include "platform/host/text/regular_file.h"
#include "platform/host/text/words.h"

namespace host {

const char* const usageText =
    "usage: quorvista [options] [FOLDER]\n"
    "       quorvista --check [options] [FOLDER]\n"
    "\n"
    "Runs the Quorvista catalogue browser on a PC of its own.\n"
    "\n"
    "  FOLDER                    the program folder, holding VORLANDA.DAT and VORLANDA.CFG\n"
    "                            (default: the current directory); it is drive C:\n"
    "  --cdrom L=PATH[,PATH...]  a CD-ROM drive at letter L (B: to Z:): disc folders, ISO\n"
    "                            images, cue sheets or cdrdao TOC files (a changer, first\n"
    "                            disc loaded), or a Linux optical device such as /dev/sr0;\n"
    "                            blanks around a comma are not part of a path\n"
    "  --changer-in-turn         a changer loads its discs in turn, as a cartridge changer:\n"
    "                            eject opens the tray, closing it loads the next disc\n"
    "                            (default: the tray closes by itself on the disc that holds\n"
    "                            the file looked for, else on the next)\n"
    "  --drive L=PATH            a further fixed drive\n"
    "  --folder FOLDER           the program folder, for a configuration file (FOLDER on\n"
    "                            the command line wins)\n"
    "  --ui terminal|window|headless\n"
    "                            where the screen goes (default: terminal when standard\n"
    "                            output is one, headless otherwise)\n"
    "  --aspect square|4:3       window: the picture with square pixels (720x400, the\n"
    "                            default) or at the 4:3 of a PC's monitor (720x540);\n"
    "                            Alt+Enter in the window toggles full screen\n"
    "  --keys TEXT               headless: the keys, with \\r \\e \\b \\t \\xNN and {Up} {Down}\n"
    "                            {Left} {Right} {PgUp} {PgDn} {Home} {End} {F1}..{F10};\n"
    "                            once used up, the run ends as Ctrl-Break does (code 255)\n"
    "  --dump FILE               headless: write the text screen (4000 bytes) at the end\n"
    "  --png FILE                headless: write the VGA picture (720x400) at the end\n"
    "  --clock HH:MM:SS.hh       the time of day at start, then one hundredth per reading\n"
    "  --cdrom-version X.YY      the version the CD-ROM extension reports (default 2.23)\n"
    "  --check                   check the program folder and the drives given, and say\n"
    "                            what to mend; exit code 0 when all is well, 1 otherwise\n"
    "  --demo [DIR]              make (once) and run the demo collection, in DIR or in\n"
    "                            $XDG_DATA_HOME/quorvista/demo (~/.local/share/quorvista/demo)\n"
    "  --config FILE             read the options of FILE first (default:\n"
    "                            $XDG_CONFIG_HOME/quorvista/config, ~/.config/quorvista/config):\n"
    "                            one long option a line, \"#\" for a comment line, ~ and $HOME\n"
    "                            in paths as a shell takes them; the command line's options\n"
    "                            win, and its --cdrom or --drive replace the file's\n"
    "  --no-config               read no configuration file\n"
    "  --or-demo                 with no configuration file and no FOLDER, run --demo\n"
    "                            (as the desktop entry does)\n"
    "  -h, --help                this text\n"
    "  -V, --version             the program's version\n"
    "\n"
    "A value may also follow its option after \"=\" (--ui=headless); \"--\" ends the options.\n"
    "\n"
    "Exit codes: 0 after Quitter or Esc, 1 after a start-up message, the input/output\n"
    "error code after such a failure, 255 after Ctrl-Break (Ctrl-C), 2 for bad options.\n";

namespace {

// The codes start at 256, above the value of a character, so they cannot be taken for 'h', 'V' or
// the ':' and '?' that getopt_long returns for errors.
enum OptionCode {
    cdromOption = 256,
    driveOption,
    uiOption,
    keysOption,
    dumpOption,
    pngOption,
    clockOption,
    cdromVersionOption,
    checkOption,
    demoOption,
    configOption,
    noConfigOption,
    changerInTurnOption,
    folderOption,
    aspectOption,
    orDemoOption,
};

// getopt_long also accepts an unambiguous beginning of a name, so a new entry can make a shortened
// option that used to work ambiguous. A full name wins over a longer one, which is why --cdrom and
// --cdrom-version can stand side by side. The all-null entry ends the table, for getopt_long and
// for optionName.
const struct option longOptions[] = {
    {"cdrom", required_argument, nullptr, cdromOption},
    {"drive", required_argument, nullptr, driveOption},
    {"ui", required_argument, nullptr, uiOption},
    {"keys", required_argument, nullptr, keysOption},
    {"dump", required_argument, nullptr, dumpOption},
    {"png", required_argument, nullptr, pngOption},
    {"clock", required_argument, nullptr, clockOption},
    {"cdrom-version", required_argument, nullptr, cdromVersionOption},
    {"check", no_argument, nullptr, checkOption},
    {"demo", optional_argument, nullptr, demoOption},
    {"config", required_argument, nullptr, configOption},
    {"no-config", no_argument, nullptr, noConfigOption},
    {"changer-in-turn", no_argument, nullptr, changerInTurnOption},
    {"folder", required_argument, nullptr, folderOption},
    {"aspect", required_argument, nullptr, aspectOption},
    {"or-demo", no_argument, nullptr, orDemoOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Gives the long name even for a short code, so 'h' becomes "--help"; a code that is not in the
// table is shown as a dash and its character.
std::string optionName(int code) {
    for (const struct option* entry = longOptions; entry->name != nullptr; ++entry)
        if (entry->val == code) return std::string("--") + entry->name;
    return std::string("-") + static_cast<char>(code);
}

// Splits L=PATH into a letter and its paths. With several set, commas separate paths and the
// blanks around them go: "d=a.iso, b.iso" gives letter D with "a.iso" and "b.iso". Without it,
// commas and blanks stay part of the single path.
bool parseDrive(const std::string& value, bool several, DriveOption& drive, std::string& error) {
    // The shortest value has three characters: a letter, "=" and one character of path.
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
        error = "a drive is given as L=PATH, not \"" + value + "\"";
        return false;
    }
    // Upper case here lets d= and D= count as the same drive, and lets checkTogether use the
    // letter as an index from 'A'.
    drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    drive.paths.clear();
    std::string path;
    // The index runs one step past the last character, so the final path is closed by the same
    // branch as one ended by a comma.
    for (size_t i = 2; i <= value.size(); ++i) {
        if (i == value.size() || (several && value[i] == ',')) {
            // "disc1.iso, disc2.iso" as a person writes a list: the blanks belong to no path.
            if (several) {
                // A piece made of nothing but blanks becomes empty here and is refused just below,
                // as are "D=a.iso," and "D=a.iso,,b.iso".
                const size_t first = path.find_first_not_of(" \t");
                path = first == std::string::npos ? "" : path.substr(first, path.find_last_not_of(" \t") + 1 - first);
            }
            if (path.empty()) {
                error = "an empty path in \"" + value + "\"";
                return false;
            }
            drive.paths.push_back(path);
            path.clear();
        } else {
            path += value[i];
        }
    }
    return true;
}

// X.YY in digits only: one to three for the major version (at most 255), two for the minor.
bool parseVersion(const std::string& value, uint16_t& version) {
    // The length test leaves exactly two characters after the dot: in "2.23" the dot is at 1 and
    // the size is 4. "2.5" is refused, so it cannot be mistaken for either 2.05 or 2.50.
    const size_t dot = value.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 3 || value.size() != dot + 3) return false;
    unsigned major = 0, minor = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (i == dot) continue;
        // A second dot or a sign fails here, since the one position skipped is that of the first
        // dot.
        if (!std::isdigit(static_cast<unsigned char>(value[i]))) return false;
        unsigned& part = i < dot ? major : minor;
        part = part * 10 + static_cast<unsigned>(value[i] - '0');
    }
    if (major > 255) return false;
    // Major version in the high byte, minor in the low one: "2.23" gives 2 * 256 + 23 = 535, which
    // is 0x0217, the default in Options.
    version = static_cast<uint16_t>(major << 8 | minor);
    return true;
}

// Stores the value of one option. Drives are appended, so --cdrom may be repeated, while a
// repeated --ui, --dump or --folder replaces the earlier value. The merge in parseOptions depends
// on both behaviours.
bool takeValue(int code, const std::string& value, Options& options, std::string& error) {
    DriveOption drive;
    switch (code) {
        case cdromOption:
        case driveOption:
            // A comma separates discs for --cdrom alone; in a --drive path it is an ordinary
            // character.
            if (!parseDrive(value, code == cdromOption, drive, error)) return false;
            (code == cdromOption ? options.cdroms : options.drives).push_back(drive);
            return true;
        case uiOption:
            if (value == "terminal")
                options.ui = Ui::terminal;
            else if (value == "headless")
                options.ui = Ui::headless;
            else if (value == "window")
                options.ui = Ui::window;
            else {
                error = "--ui takes terminal, window or headless, not \"" + value + "\"";
                return false;
            }
            return true;
        case keysOption:
            if (parseKeyScript(value, options.keys, error)) return true;
            error = "--keys: " + error;
            return false;
        case folderOption: options.programFolder = value; return true;
        case aspectOption:
            if (value == "square" || value == "4:3") {
                // Assigned in both cases, so that "square" on the command line can undo a 4:3 from
                // the configuration file.
                options.pcAspect = value == "4:3";
                return true;
            }
            error = "--aspect takes square or 4:3, not \"" + value + "\"";
            return false;
        case dumpOption: options.dumpPath = value; return true;
        case pngOption: options.pngPath = value; return true;
        // The braces give start a scope of its own; without them the later case label would jump
        // past its initialisation, which C++ does not allow.
        case clockOption: {
            uint32_t start = 0;
            if (!Clock::parse(value.c_str(), start)) {
                error = "--clock takes HH:MM:SS.hh, not \"" + value + "\"";
                return false;
            }
            options.clockStart = start;
            return true;
        }
        case cdromVersionOption:
            if (parseVersion(value, options.cdromVersion)) return true;
            error = "--cdrom-version takes X.YY in digits (such as 2.23), not \"" + value + "\"";
            return false;
    }
    return true;
}

// What no single option shows: drives that clash, options that need another.
bool checkTogether(const Options& options, bool folderGiven, std::string& error) {
    if (options.help || options.version) return true;
    // Both arrays are indexed by letter - 'A' and rely on parseDrive having raised the letter to
    // upper case. The pointers lead into the vectors of options, which do not change during this
    // function.
    bool letterTaken[26] = {};
    const DriveOption* takenBy[26] = {};
    auto claim = [&](const DriveOption& drive) {
        const char letter = drive.letter;
        if (letter == 'C') {
            error = fromOrigin(drive, "drive C: is the program folder (give it as FOLDER)");
            return false;
        }
        if (letterTaken[letter - 'A']) {
            const std::string& first = takenBy[letter - 'A']->origin;
            error = fromOrigin(drive, std::string("drive ") + letter + ": is given twice") +
                    (first.empty() ? "" : " (first at " + first + ")");
            return false;
        }
        letterTaken[letter - 'A'] = true;
        takenBy[letter - 'A'] = &drive;
        return true;
    };
    // Fixed drives claim their letters first, so when a --drive and a --cdrom share a letter the
    // message is about the CD-ROM drive.
    for (const DriveOption& drive : options.drives)
        if (!claim(drive)) return false;
    for (const DriveOption& drive : options.cdroms) {
        // A: is refused for a CD-ROM drive alone; --drive may use it.
        if (drive.letter == 'A') {
            error = fromOrigin(drive, "drive A: cannot be a CD-ROM drive: the system looks for one from B: on");
            return false;
        }
        if (!claim(drive)) return false;
    }
    // folderGiven stands for a FOLDER operand. A folder set with --folder does not count here, so
    // a configuration file that names one does not prevent --demo.
    if (options.demo && folderGiven) {
        error = "--demo brings its own program folder";
        return false;
    }
    // This must follow the claims above. parseOptions has already dropped the file's CD-ROM drives
    // for a demo, so a D: found here comes from the command line or from a --drive line.
    if (options.demo && letterTaken['D' - 'A']) {
        error = "--demo brings its own drive D:";
        return false;
    }
    if (options.check && options.demo) {
        error = "--check looks at a program folder, not at --demo";
        return false;
    }
    // Without --ui the answer depends on standard output: --keys alone is accepted when the output
    // goes to a pipe and refused when it is a terminal. When more than one of the three options is
    // set, the first in the order below is named.
    if (chosenUi(options) != Ui::headless && !options.check) {
        const char* headlessOnly = !options.keys.empty()       ? "--keys"
                                   : !options.dumpPath.empty() ? "--dump"
                                   : !options.pngPath.empty()  ? "--png"
                                                               : nullptr;
        if (headlessOnly != nullptr) {
            // Follows the same order as the choice above, so that the place belongs to the option
            // named. No origin is recorded for --keys, so its message stands without one.
            const std::string& origin = options.keys.empty() && !options.dumpPath.empty() ? options.dumpOrigin
                                        : options.keys.empty()                            ? options.pngOrigin
                                                                                          : std::string();
            error = (origin.empty() ? "" : origin + ": ") + headlessOnly + " belongs to headless runs (--ui headless)";
            return false;
        }
    }
    return true;
}

}  // namespace

Ui chosenUi(const Options& options) {
    if (options.ui) return *options.ui;
    return isatty(STDOUT_FILENO) ? Ui::terminal : Ui::headless;
}

namespace {

// The options of the words, as getopt_long reads them, into options; operands are counted
// in operands (the program folder is the last of them). inFile: the words of one line of
// the configuration file, where actions and the file options have no place.
bool parseWords(int argc, char** argv, Options& options, bool inFile, int& operands, std::string& error) {
    opterr = 0;  // our own messages, each on one line
    // With glibc, 0 rather than 1 also resets what getopt keeps internally about the previous
    // argument list. That is needed because the calls come with different lists: the command line,
    // then the lines of the file, then the command line again.
    optind = 0;  // a fresh scan at every call
    for (;;) {
        // The leading ':' makes a missing value come back as ':' instead of '?', so the two can
        // have different messages. getopt_long also moves operands behind the options in argv,
        // which is why FOLDER may stand before them.
        const int code = getopt_long(argc, argv, inFile ? ":" : ":hV", longOptions, nullptr);
        if (code == -1) break;
        // These choose what the run does or which file is read. Both are settled from the command
        // line before the file is opened, so a line of the file is too late to change them.
        const bool action = code == 'h' || code == 'V' || code == checkOption || code == demoOption ||
                            code == configOption || code == noConfigOption || code == orDemoOption;
        if (inFile && action) {
            error = optionName(code) + " belongs on the command line, not in a configuration file";
            return false;
        }
        if (code == 'h') {
            options.help = true;
        } else if (code == 'V') {
            options.version = true;
        } else if (code == checkOption) {
            options.check = true;
        } else if (code == noConfigOption) {
            options.noConfig = true;
        } else if (code == changerInTurnOption) {
            options.changerInTurn = true;
        } else if (code == orDemoOption) {
            options.orDemo = true;
        } else if (code == demoOption) {
            // For an optional value getopt_long fills optarg just for the form --demo=DIR. A
            // following word has to be taken by hand, and moving optind past it keeps it from
            // being counted as FOLDER: "--demo /tmp/d" leaves no operand.
            options.demo = true;
            // The folder may also follow as the next word, as long as it is no option.
            if (optarg != nullptr)
                options.demoFolder = optarg;
            else if (optind < argc && argv[optind][0] != '-')
                options.demoFolder = argv[optind++];
        } else if (code == ':') {
            error = optionName(optopt) + " needs a value";
            return false;
        } else if (code == '?') {
            // glibc leaves in optopt the code of a long option that was given a value it does not
            // take, the letter of an unknown short option, or 0 for a long name that is unknown or
            // ambiguous. So "--check=1" gives "--check takes no value", and "--ch" is reported as
            // ambiguous, since it also begins --changer-in-turn.
            const std::string word = argv[optind - 1];
            if (optopt != 0 && word.rfind("--", 0) == 0)
                error = optionName(optopt) + " takes no value";
            else if (optopt != 0)
                error = std::string("unknown option -") + static_cast<char>(optopt);
            else
                error = "unknown or ambiguous option " + word;
            return false;
        } else if (code == configOption) {
            options.configPath = optarg;
        } else if (!takeValue(code, optarg, options, error)) {
            return false;
        }
    }
    operands = argc - optind;
    // In a line such as "--changer-in-turn yes" the rest of the line is left over as an operand,
    // which shows that the option takes no value. argv[1] is still the option, because it already
    // stood in front.
    if (inFile && operands > 0) {
        error = std::string(argv[1]) + " takes no value";
        return false;
    }
    if (operands > 1) {
        error = "only one program folder can be given";
        return false;
    }
    // Done after the scan, so FOLDER wins over --folder wherever the two stand on the command
    // line.
    if (operands == 1) options.programFolder = argv[optind];
    return true;
}

// A path of the file as a shell would have given it; false with the reason.
bool expandInPlace(std::string& path, std::string& error) {
    if (path.empty()) return true;
    std::string expanded;
    // Expands into a separate string, so the path keeps its text when this fails.
    if (!shellPathExpanded(path, expanded, error)) return false;
    path = expanded;
    return true;
}

// One line of the configuration file as the words of a command line: "--name value" or
// "--name=value", the value being the rest of the line (blanks included, as in a path).
std::vector<std::string> wordsOfLine(const std::string& line) {
    // An "=" before the first blank means the whole line is one word. In "--cdrom D=/my
    // discs/a.iso" the blank is at 7 and the "=" at 9, so the line is split at the blank and the
    // value keeps its inner blank. The word in front fills the place of the program name, which
    // getopt_long skips.
    const size_t blank = line.find_first_of(" \t");
    if (blank == std::string::npos || line.find('=') < blank) return {"quorvista", line};
    // Finds a character whenever there was a blank, because the caller has already trimmed the end
    // of the line.
    const size_t value = line.find_first_not_of(" \t", blank);
    return {"quorvista", line.substr(0, blank), line.substr(value)};
}

// Adds the settings of the file to options line by line. It stops at the first bad line, leaving
// in options what the earlier lines gave; parseOptions passes a copy for that reason.
bool readConfiguration(const std::string& path, Options& options, std::string& error) {
    std::string bytes, reason;
    constexpr off_t largest = 64 << 10;
    if (!readRegularFile(path, largest, bytes, reason)) {
        error = "the configuration file " + path + " " + reason;
        return false;
    }
    // Some editors begin a UTF-8 text with a byte-order mark.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    const std::vector<std::string> lines = piecesOf(bytes, '\n');
    for (size_t index = 0; index < lines.size(); ++index) {
        const size_t number = index + 1;
        std::string line = lines[index];
        // The '\r' in the set lets a file with CR LF line ends be read. A "#" starts a comment
        // just as the first visible character, so one inside a path is kept.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        const std::string where = path + ", line " + std::to_string(number) + ": ";
        // A bare "--" is refused too, since getopt_long would take it as the end of the options
        // and the line would do nothing.
        if (line.rfind("--", 0) != 0 || line.size() == 2) {
            error = where + "a line holds one long option, such as --cdrom D=/discs/disc1.iso, not \"" + line + "\"";
            return false;
        }
        std::vector<std::string> words = wordsOfLine(line);
        std::vector<char*> argv;
        // These pointers lead into words, which must stay alive and unchanged until parseWords
        // returns; the values it keeps are copied into options.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // The state before the line is scanned. Comparing with it afterwards shows what this line
        // gave, as parseWords does not report that itself.
        const size_t cdromsBefore = options.cdroms.size(), drivesBefore = options.drives.size();
        const std::string dumpBefore = options.dumpPath, pngBefore = options.pngPath,
                          folderBefore = options.programFolder;
        int operands = 0;
        if (!parseWords(static_cast<int>(words.size()), argv.data(), options, true, operands, error)) {
            error = where + error;
            return false;
        }
        // Cuts the final ": " off, leaving "FILE, line N" as DriveOption::origin holds it.
        const std::string origin = where.substr(0, where.size() - 2);
        // The paths this line gave, each expanded once.
        std::vector<std::string*> paths;
        if (options.dumpPath != dumpBefore) {
            options.dumpOrigin = origin;
            paths.push_back(&options.dumpPath);
        }
        if (options.pngPath != pngBefore) {
            options.pngOrigin = origin;
            paths.push_back(&options.pngPath);
        }
        if (options.programFolder != folderBefore) paths.push_back(&options.programFolder);
        // New drives stand at the end of the vector, from the old size on. The pointers collected
        // here stay valid because nothing is appended before they are used.
        for (size_t i = cdromsBefore; i < options.cdroms.size(); ++i) {
            options.cdroms[i].origin = origin;
            for (std::string& drivePath : options.cdroms[i].paths) paths.push_back(&drivePath);
        }
        for (size_t i = drivesBefore; i < options.drives.size(); ++i) {
            options.drives[i].origin = origin;
            for (std::string& drivePath : options.drives[i].paths) paths.push_back(&drivePath);
        }
        // Paths from the command line do not come through here, since the shell has already
        // expanded them. Expanding a path a second time could read a "$" or "~" in the result
        // anew.
        for (std::string* drivePath : paths)
            if (!expandInPlace(*drivePath, error)) {
                error = where + error;
                return false;
            }
    }
    return true;
}

}  // namespace

std::string fromOrigin(const DriveOption& drive, const std::string& message) {
    return drive.origin.empty() ? message : drive.origin + ": " + message;
}

namespace {

// Why a default configuration file that is a link cannot be read, or "" when it is none or
// leads to something.
std::string brokenLink(const std::string& path) {
    std::error_code failure;
    // symlink_status looks at the link itself, while status below follows it; a link that passes
    // the first test and fails the second leads nowhere.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, failure))) return "";
    if (std::filesystem::exists(std::filesystem::status(path, failure))) return "";
    const std::string mend = " (mend or remove the link, or run with --no-config)";
    // Must be tested before read_symlink, which overwrites failure.
    if (failure == std::errc::too_many_symbolic_link_levels)
        return "the configuration file " + path + " is a loop of links" + mend;
    const std::filesystem::path target = std::filesystem::read_symlink(path, failure);
    return "the configuration file " + path + " is a link to " + target.string() + ", which is not there" + mend;
}

}  // namespace

std::string defaultConfigPath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative value is to be ignored, as if it were not set.
    if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/quorvista/config";
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; otherwise the path would begin at the root folder, as
    // "/.config/quorvista/config".
    if (home != nullptr && home[0] != 0) return std::string(home) + "/.config/quorvista/config";
    return "";
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    // Both working copies start from the caller's options, which stay untouched if the first scan
    // or the file fails. After a failure in the final checks they hold the merged values.
    Options commandLine = options;
    int operands = 0;
    if (!parseWords(argc, argv, commandLine, false, operands, error)) return false;
    if (commandLine.noConfig && !commandLine.configPath.empty()) {
        error = "--config and --no-config together";
        return false;
    }
    // Returns before a file is looked for, so a broken configuration file cannot keep --help or
    // --version from working.
    if (commandLine.help || commandLine.version) {
        options = commandLine;
        return true;
    }

    Options fromFile = options;
    std::string path = commandLine.configPath;
    if (commandLine.noConfig) {
        fromFile.configNote = "none read (--no-config)";
    } else if (path.empty()) {
        path = defaultConfigPath();
        std::error_code failure;
        if (path.empty()) {
            // The link test has to come before exists, which follows links and would report a
            // broken one as a file that is simply missing.
            fromFile.configNote = "none read (neither XDG_CONFIG_HOME nor HOME is set)";
        } else if (const std::string broken = brokenLink(path); !broken.empty()) {
            error = broken;
            return false;
        } else if (!std::filesystem::exists(path, failure)) {
            fromFile.configNote = "none read (there is no " + path + ")";
            // From here on an empty path means that no file is read; the --or-demo test below
            // relies on it too.
            path.clear();
        }
    }
    if (!path.empty()) {
        if (!readConfiguration(path, fromFile, error)) return false;
        fromFile.configRead = path;
    }

    // The command line over the file.
    // The demo brings its own CD-ROM drive, which the file's (for a collection of one's own)
    // would clash with or, at a higher letter, stand in for.
    if (!commandLine.cdroms.empty() || commandLine.demo) fromFile.cdroms.clear();
    // The second scan appends drives, so without this the file's would remain beside those of the
    // command line.
    if (!commandLine.drives.empty()) fromFile.drives.clear();
    if (!commandLine.keys.empty()) fromFile.keys.clear();
    // The demo, for whoever has set nothing up.
    if (commandLine.orDemo && path.empty() && operands == 0 && !commandLine.demo) {
        // An empty path covers --no-config as well as a missing default file. A --cdrom from the
        // command line comes back in the scan below, where checkTogether refuses it if it is at
        // D:.
        fromFile.cdroms.clear();
        fromFile.demo = true;
    }
    options = fromFile;
    // The second scan over the same words. The first may have reordered argv, but options and
    // operands read the same. Flags are set and never cleared by a scan, so demo stays on if it
    // was switched on just above.
    if (!parseWords(argc, argv, options, false, operands, error)) return false;
    // The path now comes from the command line, so a message about it must not point to a line of
    // the file. Drives need no such step, as the scan creates them with an empty origin.
    if (!commandLine.dumpPath.empty()) options.dumpOrigin.clear();
    if (!commandLine.pngPath.empty()) options.pngOrigin.clear();
    return checkTogether(options, operands == 1, error);
}

}  // namespace host
