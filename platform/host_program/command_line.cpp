/*
 * Turns the host program's argument words into an Options record, and holds the usage text.
 * parseCommandLine walks the words once, left to right, and passes drive and version values to two
 * small parsers that know nothing of the other options. The first word it cannot take ends the
 * walk with a reason in error, and options then keeps whatever earlier words had already set.
 * Drives are collected into lists, while a repeated single-valued option overwrites the earlier
 * value. Folders and devices named here are first looked at in configurePc.
 */
#include "platform/host_program/command_line.h"

#include <cstdio>
#include <cstring>

#include "platform/host/services/clock.h"

namespace host {

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be private to this file. The defaults quoted in the text are plain words, so a
// changed default in Options needs changing here too: 2.23 stands for cdromVersion 0x0217, high
// byte 2 and low byte 0x17, which is 23.
const char* const usageText =
    "usage: quorvista [options] [FOLDER]\n"
    "\n"
    "Runs the Quorvista catalogue browser on a PC of its own.\n"
    "\n"
    "  FOLDER                    the program folder, holding VORLANDA.DAT and VORLANDA.CFG\n"
    "                            (default: the current directory); it is drive C:\n"
    "  --cdrom L=PATH[,PATH...]  a CD-ROM drive at letter L: disc folders (a changer,\n"
    "                            first disc loaded) or a Linux optical device such as /dev/sr0\n"
    "  --drive L=PATH            a further fixed drive\n"
    "  --ui terminal|window|headless\n"
    "                            where the screen goes (default: terminal when standard\n"
    "                            output is one, headless otherwise)\n"
    "  --keys TEXT               headless: the keys, with \\r \\e \\b \\t \\xNN and {Up} {Down}\n"
    "                            {Left} {Right} {PgUp} {PgDn} {Home} {End} {F1}..{F10};\n"
    "                            once used up, the run ends as Ctrl-Break does (code 255)\n"
    "  --dump FILE               headless: write the text screen (4000 bytes) at the end\n"
    "  --png FILE                headless: write the VGA picture (720x400) at the end\n"
    "  --clock HH:MM:SS.hh       the time of day at start, then one hundredth per reading\n"
    "  --cdrom-version X.YY      the version the CD-ROM extension reports (default 2.23)\n"
    "  --demo [DIR]              make (once) and run the demo collection, in DIR or in\n"
    "                            $XDG_DATA_HOME/quorvista/demo (~/.local/share/quorvista/demo)\n"
    "  --help, --version\n"
    "\n"
    "Exit codes: 0 after Quitter or Esc, 1 after a start-up message, the input/output\n"
    "error code after such a failure, 255 after Ctrl-Break (Ctrl-C), 2 for bad options.\n";

namespace {

// Splits L=PATH, and at commas too when several is true. "d=/a,/b" gives letter D with paths "/a"
// and "/b" for --cdrom, but the single path "/a,/b" for --drive, where a comma is part of the
// name. On success paths is never empty and the letter is upper case; configurePc relies on both
// when it takes paths.front() and letter - 'A'.
bool parseDrive(const std::string& value, bool several, DriveOption& drive, std::string& error) {
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
        error = "a drive is given as L=PATH, not \"" + value + "\"";
        return false;
    }
    drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    drive.paths.clear();
    std::string path;
    // The index runs one past the last character so that the end of the text closes the final path
    // just as a comma does. "D=/a," therefore fails with an empty path instead of dropping it.
    for (size_t i = 2; i <= value.size(); ++i) {
        if (i == value.size() || (several && value[i] == ',')) {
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

// Packs the major number into the high byte and the minor into the low byte as plain binary, not
// BCD: "2.23" becomes 2 << 8 | 23 = 0x0217.
bool parseVersion(const std::string& value, uint16_t& version) {
    unsigned major = 0, minor = 0;
    char tail = 0;
    // The %c must find nothing, so trailing text makes the count 3 and is refused. The length test
    // wants two characters after the point: "2.5" has its point at 1, and 1 + 3 is not its size 3,
    // so it cannot pass as minor 5.
    if (std::sscanf(value.c_str(), "%u.%2u%c", &major, &minor, &tail) != 2 || major > 255 || value.find('.') + 3 != value.size())
        return false;
    version = static_cast<uint16_t>(major << 8 | minor);
    return true;
}

}  // namespace

bool parseCommandLine(int argc, char** argv, Options& options, std::string& error) {
    // programFolder starts as ".", so its value cannot show whether a folder was named; this flag
    // can.
    bool folderGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Takes the next word as the option's value and moves i past it, so the loop does not read
        // it again as an option. A leading dash is not examined: "--dump --png" names a file
        // called "--png".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = argument + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        // Parsing goes on after --help and --version, so a bad word later in the line still makes
        // the call fail.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--cdrom" || argument == "--drive") {
            DriveOption drive;
            if (!value(text) || !parseDrive(text, argument == "--cdrom", drive, error)) return false;
            (argument == "--cdrom" ? options.cdroms : options.drives).push_back(drive);
        } else if (argument == "--ui") {
            if (!value(text)) return false;
            if (text == "terminal") options.ui = Ui::terminal;
            else if (text == "headless") options.ui = Ui::headless;
            else if (text == "window") options.ui = Ui::window;
            else {
                error = "--ui takes terminal, window or headless, not \"" + text + "\"";
                return false;
            }
        } else if (argument == "--demo") {
            options.demo = true;
            // The folder is optional, so the next word is taken for it unless it starts with a
            // dash. "--demo music" makes music the demo folder, not the program folder.
            if (i + 1 < argc && argv[i + 1][0] != '-') options.demoFolder = argv[++i];
        } else if (argument == "--keys") {
            if (!value(options.keys)) return false;
        } else if (argument == "--dump") {
            if (!value(options.dumpPath)) return false;
        } else if (argument == "--png") {
            if (!value(options.pngPath)) return false;
        } else if (argument == "--clock") {
            uint32_t start = 0;
            if (!value(text)) return false;
            if (!Clock::parse(text.c_str(), start)) {
                error = "--clock takes HH:MM:SS.hh, not \"" + text + "\"";
                return false;
            }
            // Set only after a successful parse; without --clock it stays empty, and configurePc
            // then leaves the clock alone.
            options.clockStart = start;
        } else if (argument == "--cdrom-version") {
            if (!value(text)) return false;
            if (!parseVersion(text, options.cdromVersion)) {
                error = "--cdrom-version takes X.YY, not \"" + text + "\"";
                return false;
            }
        } else if (!argument.empty() && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        } else if (folderGiven) {
            error = "only one program folder can be given";
            return false;
        } else {
            options.programFolder = argument;
            folderGiven = true;
        }
    }
    // Checked after the loop because the folder may come before or after --demo.
    if (options.demo && folderGiven) {
        error = "--demo brings its own program folder";
        return false;
    }
    return true;
}

}  // namespace host
