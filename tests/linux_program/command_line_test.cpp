/*
 * Checks how words on a command line and lines of a configuration file become host::Options, how
 * key scripts become key bytes, and how a scripted clock steps. The parsing tests go through
 * parseWith, which builds an argv; parse shuts the configuration file out with --no-config, while
 * parseWithFile lets it be looked for. A test that uses parseWithFile must therefore first hold an
 * Environment, so that HOME and XDG_CONFIG_HOME lead into its temporary folder. Most tests walk a
 * table, with a new Options and error string for each case, and compare error messages as whole
 * texts, so a changed wording in the parser shows up here.
 */
#include "linux_program/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux_program/setup.h"
#include "platform/host/frontend/key_script.h"
#include "platform/host/services/clock.h"
#include "tests/support/temp_folder.h"

namespace {

using Parser = bool (*)(int argc, char** argv, host::Options& options, std::string& error);

// The words, after the program's name, as the parser's argv.
bool parseWith(Parser parser, std::vector<std::string> words, host::Options& options, std::string& error) {
    // The pointers lead into words, this function's own copy, so they hold only until it returns.
    std::vector<char*> argv;
    // An array and not a literal, because argv takes char* and a string literal does not convert
    // to one.
    static char program[] = "quorvista";
    argv.push_back(program);
    for (std::string& word : words) argv.push_back(word.data());
    return parser(static_cast<int>(argv.size()), argv.data(), options, error);
}

// The command line alone.
bool parse(std::vector<std::string> words, host::Options& options, std::string& error) {
    // It has to go in front. After {"--", "--ui"} it would be a plain word and not an option, and
    // after {"--cdrom"} it would stand where the missing value is expected.
    words.insert(words.begin(), "--no-config");
    return parseWith(host::parseOptions, std::move(words), options, error);
}

TEST(CommandLine, OptionsConfigureThePc) {
    host::Options options;
    std::string error;
    // The script "\\r" reaches the parser as two characters, a backslash and an r. --ui headless
    // has to be among the words, since --keys and --png are refused with another front end.
    ASSERT_TRUE(parse({"--cdrom", "e=/a,/b", "--drive", "F=/f", "--ui", "headless", "--keys", "\\r", "--clock",
                       "23:59:58.50", "--cdrom-version", "2.10", "--png", "p.png", "/folder"},
                      options, error))
        << error;
    // An ASSERT, since the lines below index the list and must not run on an empty one.
    ASSERT_EQ(options.cdroms.size(), 1u);
    // The letter was given as a small e: letters are kept in upper case.
    EXPECT_EQ(options.cdroms[0].letter, 'E');
    EXPECT_EQ(options.cdroms[0].paths, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(options.drives[0].paths, (std::vector<std::string>{"/f"}));
    // Hundredths of a second since midnight: 23:59:58 is 86398 seconds, so 8639800, and the .50
    // adds 50.
    EXPECT_EQ(options.clockStart.value(), 8639850u);
    // The major number is the high byte and the minor the low one, each in plain binary: the 10 of
    // 2.10 is 0x0A, not 0x10.
    EXPECT_EQ(options.cdromVersion, 0x020A);
    EXPECT_EQ(options.programFolder, "/folder");
    EXPECT_EQ(options.pngPath, "p.png");
}

// The value of --demo may be left out: in {"--demo", "/d"} the next word becomes the demo's folder
// and the program folder stays ".", but in {"--demo", "--ui", "headless"} the next word is read as
// an option of its own.
TEST(CommandLine, GnuForms) {
    const struct {
        std::vector<std::string> words;
        // An empty uiName stands for an options.ui without a value, so the cases also show that no
        // front end is chosen unless one is asked for.
        std::string folder, uiName, demoFolder;
        bool help, version;
    } cases[] = {
        {{"--ui=headless", "/f"}, "/f", "headless", "", false, false},
        {{"/f", "--ui", "window"}, "/f", "window", "", false, false},  // options after the folder
        {{"--", "--ui"}, "--ui", "", "", false, false},                // -- ends the options
        {{"--ui", "terminal", "--", "-odd"}, "-odd", "terminal", "", false, false},
        {{"-h"}, ".", "", "", true, false},
        {{"-V"}, ".", "", "", false, true},
        {{"-hV"}, ".", "", "", true, true},
        {{"--he"}, ".", "", "", true, false},  // a unique abbreviation
        {{"--demo=/d"}, ".", "", "/d", false, false},
        {{"--demo", "/d"}, ".", "", "/d", false, false},
        {{"--demo", "--ui", "headless"}, ".", "headless", "", false, false},
    };
    // The first word labels a failure, so a case needs at least one word.
    for (const auto& c : cases) {
        host::Options options;
        std::string error;
        ASSERT_TRUE(parse(c.words, options, error)) << c.words[0] << ": " << error;
        EXPECT_EQ(options.programFolder, c.folder) << c.words[0];
        // Puts the optional front end into the words of the table. Whatever is neither headless
        // nor window comes out as "terminal", so a new host::Ui value needs a branch here.
        const std::string uiName = !options.ui                         ? ""
                                   : *options.ui == host::Ui::headless ? "headless"
                                   : *options.ui == host::Ui::window   ? "window"
                                                                       : "terminal";
        EXPECT_EQ(uiName, c.uiName) << c.words[0];
        EXPECT_EQ(options.demoFolder, c.demoFolder) << c.words[0];
        EXPECT_EQ(options.help, c.help) << c.words[0];
        EXPECT_EQ(options.version, c.version) << c.words[0];
    }
}

// Both halves are read as decimal numbers and packed into two bytes: 255.99 gives 0xFF and 0x63. A
// leading zero in the major number is allowed, but the minor number has exactly two digits.
TEST(CommandLine, CdromVersionIsDigitsOnly) {
    const struct {
        const char* text;
        uint16_t version;
    } good[] = {{"2.23", 0x0217}, {"2.10", 0x020A}, {"0.00", 0}, {"255.99", 0xFF63}, {"02.05", 0x0205}};
    for (const auto& c : good) {
        host::Options options;
        std::string error;
        ASSERT_TRUE(parse({"--cdrom-version", c.text}, options, error)) << c.text << ": " << error;
        EXPECT_EQ(options.cdromVersion, c.version) << c.text;
    }
    // Among these are signs and spaces that a lenient number reader such as strtol would let
    // through, minor numbers of one or three digits, and major numbers from 256 up, which do not
    // fit the high byte.
    for (const char* bad : {"2.-1", " 2.23", "+2.23", "2.2", "2.234", "2", ".23", "256.00", "2.2x", "2,23", "-2.23",
                            "2.23 ", "1000.00", ""}) {
        host::Options options;
        std::string error;
        EXPECT_FALSE(parse({"--cdrom-version", bad}, options, error)) << bad;
        // The value is quoted just as it was given, so " 2.23" keeps its space and an empty value
        // shows as a pair of quotes with nothing between.
        EXPECT_EQ(error, std::string("--cdrom-version takes X.YY in digits (such as 2.23), not \"") + bad + "\"");
    }
}

// The drive cases show that --cdrom and --drive share one set of letters, compared without regard
// to case: E=/x and e=/y clash. The case with the unknown escape asks for headless first, so that
// it is the script that is refused and not the use of --keys.
TEST(CommandLine, MistakesAreRefusedWithTheirReason) {
    const struct {
        std::vector<std::string> words;
        const char* reason;
    } cases[] = {
        {{"--bogus"}, "unknown or ambiguous option --bogus"},
        {{"--cd=x"}, "unknown or ambiguous option --cd=x"},  // --cdrom or --cdrom-version
        {{"-x"}, "unknown option -x"},
        {{"--help=me"}, "--help takes no value"},
        {{"--check=yes"}, "--check takes no value"},
        {{"--cdrom"}, "--cdrom needs a value"},
        {{"--ui"}, "--ui needs a value"},
        {{"--cdrom", "D"}, "a drive is given as L=PATH, not \"D\""},
        {{"--cdrom", "1=/x"}, "a drive is given as L=PATH, not \"1=/x\""},
        {{"--cdrom", "D=/a,"}, "an empty path in \"D=/a,\""},
        {{"--drive", "E="}, "a drive is given as L=PATH, not \"E=\""},
        {{"--ui", "paper"}, "--ui takes terminal, window or headless, not \"paper\""},
        {{"--clock", "10:00"}, "--clock takes HH:MM:SS.hh, not \"10:00\""},
        {{"--clock", "25:00:00.00"}, "--clock takes HH:MM:SS.hh, not \"25:00:00.00\""},
        {{"--clock", "1:2:3.4"}, "--clock takes HH:MM:SS.hh, not \"1:2:3.4\""},
        {{"--ui", "headless", "--keys", "\\q"}, "--keys: unknown escape \\q"},
        {{"a", "b"}, "only one program folder can be given"},
        {{"--demo", "/d", "folder"}, "--demo brings its own program folder"},
        {{"--demo", "--cdrom", "d=/x"}, "--demo brings its own drive D:"},
        {{"--check", "--demo"}, "--check looks at a program folder, not at --demo"},
        {{"--cdrom", "C=/x"}, "drive C: is the program folder (give it as FOLDER)"},
        {{"--drive", "c=/x"}, "drive C: is the program folder (give it as FOLDER)"},
        {{"--cdrom", "A=/x"}, "drive A: cannot be a CD-ROM drive: the system looks for one from B: on"},
        {{"--cdrom", "E=/x", "--drive", "e=/y"}, "drive E: is given twice"},
        {{"--cdrom", "E=/x", "--cdrom", "E=/y"}, "drive E: is given twice"},
        {{"--ui", "terminal", "--keys", "\\r"}, "--keys belongs to headless runs (--ui headless)"},
        {{"--ui=window", "--dump", "s.bin"}, "--dump belongs to headless runs (--ui headless)"},
        {{"--ui", "terminal", "--png", "s.png"}, "--png belongs to headless runs (--ui headless)"},
        {{"--aspect", "16:9"}, "--aspect takes square or 4:3, not \"16:9\""},
    };
    for (const auto& c : cases) {
        host::Options options;
        std::string error;
        EXPECT_FALSE(parse(c.words, options, error)) << c.words[0];
        // No place is named in these messages: the words come from the command line, and only
        // options from a configuration file carry a file and line.
        EXPECT_EQ(error, c.reason) << c.words[0];
    }
}

// A named key gives two bytes, a zero and then the key's own code: {Up} is 0, 72. A script can
// also write a zero itself, as \x00, so the codes are held in a vector and not as a zero-ended
// string. The two UTF-8 bytes of é become the one byte 0x82.
TEST(KeyScript, NamedKeysAndEscapes) {
    const struct {
        const char* script;
        std::vector<uint8_t> codes;
    } cases[] = {
        {"ab", {'a', 'b'}},
        {"\\r\\e\\b\\t\\\\", {13, 27, 8, 9, '\\'}},
        {"\\x00\\xff\\x82", {0, 0xFF, 0x82}},
        {"{Up}{Down}{Left}{Right}", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"{PgUp}{PgDn}{Home}{End}", {0, 73, 0, 81, 0, 71, 0, 79}},
        {"{F1}{F10}", {0, 59, 0, 68}},
        {"\xC3\xA9", {0x82}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> codes;
        std::string error;
        EXPECT_TRUE(host::parseKeyScript(c.script, codes, error)) << c.script << ": " << error;
        EXPECT_EQ(codes, c.codes) << c.script;
    }
    // The edges of the syntax: a brace that is never closed, a function key past F10, an empty
    // name, a backslash with nothing after it, and \x with fewer than two hexadecimal digits.
    for (const char* bad : {"{Up", "{F11}", "{Fx}", "{}", "\\", "\\q", "\\x1", "\\xzz"}) {
        std::vector<uint8_t> codes;
        std::string error;
        EXPECT_FALSE(host::parseKeyScript(bad, codes, error)) << bad;
    }
}

// The quotation starts at the faulty place, not at the start of the script. In the second case it
// also stops before the script does, and it must stop between characters: é is two bytes in UTF-8,
// so a cut counted in bytes could leave half of one.
TEST(KeyScript, ErrorsQuoteTheScriptInWholeCharacters) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"ééé{Nope}", "unknown key name at \"{Nope}\""},
        {"é{Nope}ééééééé", "unknown key name at \"{Nope}éééééé\""},
        {"ab\\é", "unknown escape \\é"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> codes;
        std::string error;
        EXPECT_FALSE(host::parseKeyScript(c.script, codes, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

// The start is the last hundredth of a day, so one step has to carry through every field and wrap
// to midnight.
TEST(ScriptedClock, MovesOnAHundredthAtEveryReading) {
    host::Clock clock;
    uint32_t start = 0;
    ASSERT_TRUE(host::Clock::parse("23:59:59.99", start));
    clock.startScripted(start);
    // Reading is what moves the clock: the first reading gives the start itself, the second the
    // hundredth after it. An extra read() between these lines would break the checks below.
    const platform::ClockReading first = clock.read();
    const platform::ClockReading second = clock.read();
    EXPECT_EQ(first.hours, 23);
    EXPECT_EQ(first.hundredths, 99);
    EXPECT_EQ(second.hours, 0);
    EXPECT_EQ(second.minutes, 0);
    EXPECT_EQ(second.seconds, 0);
    EXPECT_EQ(second.hundredths, 0);
}

}  // namespace

namespace {

// HOME and XDG_CONFIG_HOME set for the test's time, and set back after it.
class Environment {
public:
    // A null configHome leaves XDG_CONFIG_HOME unset, whatever the caller's environment had. The
    // old values have to be saved before the first setenv, or the destructor would put the test's
    // own values back.
    Environment(const std::string& home, const char* configHome) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied, as a later setenv may make getenv's pointer invalid. nullopt
            // keeps a variable that was not set apart from one that was set but empty.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        setenv("HOME", home.c_str(), 1);
        if (configHome != nullptr)
            setenv("XDG_CONFIG_HOME", configHome, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Runs also when a failed ASSERT returns from the test early, so the tests that follow see the
    // environment they would have seen without this one.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // Each variable's name with its former value, or nullopt if it had none and is to be unset
    // again.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The command line over the configuration file.
bool parseWithFile(std::vector<std::string> words, host::Options& options, std::string& error) {
    // Nothing is added to the words, so without an Environment around the call the parser would
    // look under the real HOME of whoever runs the tests.
    return parseWith(host::parseOptions, std::move(words), options, error);
}

// The configuration file is found where XDG says, read as the command line is, and the
// command line wins over it.
TEST(ConfigurationFile, RememberedOptionsUnderTheCommandLine) {
    testing_support::TempFolder folder;
    const std::string home = folder.path().string() + "/home";
    const std::string xdg = folder.path().string() + "/xdg";
    // Holds the forms a line may take: a comment, a line of blanks only, an indented option, a
    // Windows line end, and a value with a space in it.
    const std::string file =
        "# the four discs as images\n"
        "--cdrom D=~/discs/disc1.cue,/discs/disc two.iso\n"
        "   \n"
        "  --ui=headless\r\n"
        "--clock 12:00:00.00\n"
        "--drive E=/e\n";
    folder.write("home/.config/quorvista/config", file);
    // This file sets only a version, one that differs from the default 0x0217. A result of 0x020A
    // therefore shows that this file was read and not the one under HOME.
    folder.write("xdg/quorvista/config", "--cdrom-version 2.10\n");
    const struct {
        const char* what;
        const char* configHome;
        std::vector<std::string> words;
        std::string read;  // the file read, "" for none
        // With 0 here, firstDisc is not looked at. In the case with --cdrom F=/f the count is
        // still 1: drives from the command line replace the file's CD-ROM drives and are not added
        // to them.
        size_t cdroms;
        std::string firstDisc;
        std::optional<host::Ui> ui;
        uint16_t version;
    } cases[] = {
        {"the file under HOME",
         nullptr,
         {},
         home + "/.config/quorvista/config",
         1,
         home + "/discs/disc1.cue",
         host::Ui::headless,
         0x0217},
        {"a relative XDG_CONFIG_HOME is ignored",
         "xdg",
         {},
         home + "/.config/quorvista/config",
         1,
         home + "/discs/disc1.cue",
         host::Ui::headless,
         0x0217},
        {"the file under XDG_CONFIG_HOME", xdg.c_str(), {}, xdg + "/quorvista/config", 0, "", std::nullopt, 0x020A},
        {"the command line over the file",
         nullptr,
         {"--ui", "terminal", "--cdrom", "F=/f"},
         home + "/.config/quorvista/config",
         1,
         "/f",
         host::Ui::terminal,
         0x0217},
        {"--config FILE",
         nullptr,
         {"--config", xdg + "/quorvista/config"},
         xdg + "/quorvista/config",
         0,
         "",
         std::nullopt,
         0x020A},
        {"--no-config", nullptr, {"--no-config"}, "", 0, "", std::nullopt, 0x0217},
        // The demo brings its own drive: the discs of a person's own collection stay out of it.
        {"--demo over the file's CD-ROM drives",
         nullptr,
         {"--demo"},
         home + "/.config/quorvista/config",
         0,
         "",
         host::Ui::headless,
         0x0217},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each turn and gone at its end, so that configHome of one case does not
        // reach the next.
        Environment environment(home, c.configHome);
        host::Options options;
        std::string error;
        ASSERT_TRUE(parseWithFile(c.words, options, error)) << error;
        EXPECT_EQ(options.configRead, c.read);
        ASSERT_EQ(options.cdroms.size(), c.cdroms);
        if (c.cdroms > 0) {
            EXPECT_EQ(options.cdroms[0].paths[0], c.firstDisc);
        }
        EXPECT_EQ(options.ui, c.ui);
        EXPECT_EQ(options.cdromVersion, c.version);
    }
    // Once more with no words at all, for the values that the table has no column for.
    Environment environment(home, nullptr);
    host::Options options;
    std::string error;
    ASSERT_TRUE(parseWithFile({}, options, error)) << error;
    // The comma parts the paths, while the space in "disc two.iso" stays, because the value runs
    // to the end of the line.
    EXPECT_EQ(options.cdroms[0].paths, (std::vector<std::string>{home + "/discs/disc1.cue", "/discs/disc two.iso"}));
    EXPECT_EQ(options.drives[0].paths, (std::vector<std::string>{"/e"}));
    // 12 hours are 43200 seconds, so 4320000 hundredths.
    EXPECT_EQ(options.clockStart.value(), 4320000u);
}

// A mistake in the file names the file and its line; a missing default file is none.
TEST(ConfigurationFile, MistakesNameTheFileAndLine) {
    testing_support::TempFolder folder;
    const std::string home = folder.path().string();
    const std::string path = home + "/.config/quorvista/config";
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {"--ui headless\n--ui windowed\n",
         path + ", line 2: --ui takes terminal, window or headless, not \"windowed\""},
        {"# fine\ncdrom D=/d\n", path + ", line 2: a line holds one long option, such as --cdrom D=/discs/disc1.iso, "
                                        "not \"cdrom D=/d\""},
        {"--colour blue\n", path + ", line 1: unknown or ambiguous option --colour"},
        {"--check\n", path + ", line 1: --check belongs on the command line, not in a configuration file"},
        {"--config /x\n", path + ", line 1: --config belongs on the command line, not in a configuration file"},
        {"--cdrom\n", path + ", line 1: --cdrom needs a value"},
        {"--no-config yes\n", path + ", line 1: --no-config belongs on the command line, not in a configuration file"},
        {"--cdrom-version\t2.x\n", path + ", line 1: --cdrom-version takes X.YY in digits (such as 2.23), not \"2.x\""},
    };
    // One Environment serves the whole test, because the path stays the same and only the file's
    // text changes.
    Environment environment(home, nullptr);
    for (const auto& c : cases) {
        folder.write(".config/quorvista/config", c.file);
        host::Options options;
        std::string error;
        EXPECT_FALSE(parseWithFile({}, options, error)) << c.file;
        EXPECT_EQ(error, c.error);
    }
    // From here on the same path is tried with no file and then with something that is not a file.
    // A missing file is accepted in the default place, with a note of where it was looked for, but
    // is an error when --config names it.
    std::filesystem::remove(path);
    host::Options options;
    std::string error;
    EXPECT_TRUE(parseWithFile({}, options, error)) << error;
    EXPECT_EQ(options.configNote, "none read (there is no " + path + ")");
    EXPECT_FALSE(parseWithFile({"--config", path}, options, error));
    EXPECT_EQ(error, "the configuration file " + path + " cannot be read (No such file or directory)");
    // Opening a FIFO for reading waits until somebody opens it for writing, so a parser that did
    // not look at the kind of file first would hang here instead of failing. mkfifo needs the name
    // to be free, which the remove above sees to.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(parseWithFile({}, options, error));
    EXPECT_EQ(error, "the configuration file " + path + " is a FIFO, not a file");
}

// The paths of the file as a person who uses a shell writes them.
TEST(ConfigurationFile, PathsAsAShellUserWritesThem) {
    testing_support::TempFolder folder;
    const std::string home = folder.path().string();
    // Blanks around a comma are dropped, those inside a path are kept. A ~ counts only at the
    // start of a path, $HOME anywhere in it, but not as the start of a longer name:
    // /$HOMEWARD/$HOME changes only in its second part. The ~root case expects root's home to be
    // /root on the machine that runs the test.
    const struct {
        const char* line;
        std::vector<std::string> paths;
    } cases[] = {
        {"--cdrom D=~/d1.iso,~/d2.iso", {home + "/d1.iso", home + "/d2.iso"}},
        {"--cdrom D=~/d1.iso, ~/d2.iso", {home + "/d1.iso", home + "/d2.iso"}},
        {"--cdrom D=~/d1.iso ,\t~/d2.iso ", {home + "/d1.iso", home + "/d2.iso"}},
        {"--cdrom D=$HOME/d1.iso,${HOME}/d2.iso", {home + "/d1.iso", home + "/d2.iso"}},
        {"--cdrom=D=/discs/disc one.iso, /discs/disc two.iso", {"/discs/disc one.iso", "/discs/disc two.iso"}},
        {"--cdrom D=~", {home}},
        {"--cdrom D=/a/~/b,/$HOMEWARD/$HOME", {"/a/~/b", "/$HOMEWARD/" + home}},
        {"--cdrom D=~root/d.iso", {"/root/d.iso"}},
        {"--drive E=$HOME/e", {home + "/e"}},
    };
    Environment environment(home, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // With a byte-order mark before the first line, as some editors write.
        folder.write(".config/quorvista/config", std::string("\xEF\xBB\xBF") + c.line + "\n");
        host::Options options;
        std::string error;
        ASSERT_TRUE(parseWithFile({}, options, error)) << error;
        // Each line gives either --cdrom or --drive, so the list that is not empty is the one to
        // check.
        const std::vector<host::DriveOption>& drives = options.cdroms.empty() ? options.drives : options.cdroms;
        ASSERT_EQ(drives.size(), 1u);
        EXPECT_EQ(drives[0].paths, c.paths);
        EXPECT_EQ(drives[0].origin, home + "/.config/quorvista/config, line 1");
    }
    folder.write(".config/quorvista/config", "--cdrom D=~nosuchuserhere/d.iso\n");
    host::Options options;
    std::string error;
    EXPECT_FALSE(parseWithFile({}, options, error));
    EXPECT_EQ(error, home + "/.config/quorvista/config, line 1: there is no user nosuchuserhere for ~nosuchuserhere");
    // ~USER is looked up without HOME.
    unsetenv("HOME");
    // With neither HOME nor XDG_CONFIG_HOME set there is no default place to look in, so the file
    // has to be named.
    EXPECT_FALSE(parseWithFile({"--config", home + "/.config/quorvista/config"}, options, error));
    EXPECT_EQ(error, home + "/.config/quorvista/config, line 1: there is no user nosuchuserhere for ~nosuchuserhere");
    folder.write(".config/quorvista/config", "--drive E=$HOME/e\n");
    // An unset HOME must be refused and not taken as empty: $HOME/e would otherwise turn into /e,
    // a different folder.
    EXPECT_FALSE(parseWithFile({"--config", home + "/.config/quorvista/config"}, options, error));
    EXPECT_EQ(error, home + "/.config/quorvista/config, line 1: HOME is not set, so ~ and $HOME name no folder");
}

// Each path is expanded on the line that gives it, and once: a home folder whose name looks
// like an expansion stays as it is in the paths of the lines after.
TEST(ConfigurationFile, APathIsExpandedOnce) {
    testing_support::TempFolder folder;
    // The folder's name is literally $HOME. Expanding ~/screen.bin gives a path with $HOME in it,
    // and a second expansion would put the home path in there again.
    const std::string home = (folder.path() / "$HOME").string();
    Environment environment(home, nullptr);
    // Needed before the file is written, since ofstream does not make folders.
    std::filesystem::create_directories(home);
    const std::string file = home + "/config";
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the parser opens it. The --ui headless line is there because --dump and --png belong to
    // headless runs.
    std::ofstream(file) << "--ui headless\n--dump ~/screen.bin\n--png $HOME/screen.png\n# a comment\n--cdrom D=/x\n";
    host::Options options;
    std::string error;
    ASSERT_TRUE(parseWithFile({"--config", file}, options, error)) << error;
    EXPECT_EQ(options.dumpPath, home + "/screen.bin");
    EXPECT_EQ(options.pngPath, home + "/screen.png");
    EXPECT_EQ(options.dumpOrigin, file + ", line 2");
    EXPECT_EQ(options.pngOrigin, file + ", line 3");
}

// What is found wrong after the lines are read names its line too; a default file that
// leads nowhere is said to, not taken for none.
TEST(ConfigurationFile, LaterMistakesAndBrokenLinksAreNamed) {
    testing_support::TempFolder folder;
    const std::string home = folder.path().string();
    const std::string path = home + "/.config/quorvista/config";
    Environment environment(home, nullptr);
    const struct {
        const char* file;
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {"--cdrom D=/a\n# b\n--drive D=/b\n",
         {},
         path + ", line 1: drive D: is given twice (first at " + path + ", line 3)"},
        {"--cdrom D=/a\n--cdrom D=/b\n",
         {},
         path + ", line 2: drive D: is given twice (first at " + path + ", line 1)"},
        {"--drive C=/a\n", {}, path + ", line 1: drive C: is the program folder (give it as FOLDER)"},
        {"--drive E=/e\n", {"--cdrom", "E=/x"}, "drive E: is given twice (first at " + path + ", line 1)"},
        {"--ui terminal\n# a picture\n--png /x.png\n",
         {},
         path + ", line 3: --png belongs to headless runs (--ui headless)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        folder.write(".config/quorvista/config", c.file);
        host::Options options;
        std::string error;
        EXPECT_FALSE(parseWithFile(c.words, options, error));
        EXPECT_EQ(error, c.error);
    }
    std::filesystem::remove(path);
    // A test for existence that follows links would report this path as missing, just like a file
    // that is not there. The link itself has to be looked at to tell the two apart.
    std::filesystem::create_symlink(home + "/gone", path);
    host::Options options;
    std::string error;
    EXPECT_FALSE(parseWithFile({}, options, error));
    EXPECT_EQ(error, "the configuration file " + path + " is a link to " + home +
                         "/gone, which is not there (mend or remove the link, or run with --no-config)");
    std::filesystem::remove(path);
    // A relative target is resolved from the link's own folder, so this link leads to itself.
    std::filesystem::create_symlink("config", path);
    EXPECT_FALSE(parseWithFile({}, options, error));
    EXPECT_EQ(error, "the configuration file " + path +
                         " is a loop of links (mend or remove the link, or run with --no-config)");
    // The way out that both messages offer has to work while the broken link is still in place.
    EXPECT_TRUE(parseWithFile({"--no-config"}, options, error)) << error;

    // A file to be written at the end, checked before the run.
    std::filesystem::remove(path);
    // The looping link was removed first, since a write to this path would otherwise go through
    // it.
    folder.write(".config/quorvista/config", "--ui headless\n--dump /no/such/folder/screen.bin\n");
    host::Options fromFile, overFile;
    // Parsing accepts a dump path in a folder that does not exist; only checkFrontEnd finds that
    // it cannot be written.
    ASSERT_TRUE(parseWithFile({}, fromFile, error)) << error;
    EXPECT_FALSE(host::checkFrontEnd(fromFile, error));
    EXPECT_EQ(error, path + ", line 2: --dump: cannot write /no/such/folder/screen.bin");
    ASSERT_TRUE(parseWithFile({"--dump", "/no/such/folder/other.bin"}, overFile, error)) << error;
    EXPECT_FALSE(host::checkFrontEnd(overFile, error));
    EXPECT_EQ(error, "--dump: cannot write /no/such/folder/other.bin");
}

}  // namespace

namespace {

// The window's options, and the desktop entry's: a folder from the configuration file, and
// the demo for whoever has no configuration file.
TEST(ConfigurationFile, FolderAspectAndTheDemoForWhoeverHasNone) {
    testing_support::TempFolder folder;
    const std::string home = folder.path().string() + "/home";
    // Nothing is written below this path, so a HOME here has no configuration file.
    const std::string bare = folder.path().string() + "/bare";
    folder.write("home/.config/quorvista/config", "--folder ~/qv\n--aspect 4:3\n");
    const struct {
        const char* what;
        std::string home;
        std::vector<std::string> words;
        std::string programFolder;
        // pcAspect is true for 4:3 and false for square, and is false as well when neither is
        // given. demo is true in one case only: --or-demo takes effect when there is neither a
        // configuration file nor a folder among the words.
        bool pcAspect, demo;
    } cases[] = {
        {"the file's folder and aspect", home, {"--or-demo"}, home + "/qv", true, false},
        {"a folder on the command line wins", home, {"/f"}, "/f", true, false},
        {"the command line's aspect wins", home, {"--aspect=square"}, home + "/qv", false, false},
        {"no file: the demo", bare, {"--or-demo", "--ui", "window"}, ".", false, true},
        {"no file but a folder: no demo", bare, {"--or-demo", "/f"}, "/f", false, false},
        {"--or-demo is not --demo", bare, {}, ".", false, false},
    };
    for (const auto& c : cases) {
        Environment environment(c.home, nullptr);
        host::Options options;
        std::string error;
        ASSERT_TRUE(parseWithFile(c.words, options, error)) << c.what << ": " << error;
        EXPECT_EQ(options.programFolder, c.programFolder) << c.what;
        EXPECT_EQ(options.pcAspect, c.pcAspect) << c.what;
        EXPECT_EQ(options.demo, c.demo) << c.what;
    }
}

TEST(ConfigurationFile, OrDemoBelongsOnTheCommandLine) {
    testing_support::TempFolder folder;
    // Inside a configuration file the option could never take effect, as it asks for the demo only
    // where there is no such file.
    folder.write("home/.config/quorvista/config", "--or-demo\n");
    Environment environment(folder.path().string() + "/home", nullptr);
    host::Options options;
    std::string error;
    EXPECT_FALSE(parseWithFile({}, options, error));
    // Looks for a part of the message only, so the file and line in front of it are not checked
    // here.
    EXPECT_NE(error.find("--or-demo belongs on the command line"), std::string::npos) << error;
}

}  // namespace
