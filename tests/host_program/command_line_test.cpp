/*
 * Checks what the command line, the key script and the scripted clock make of their text. The
 * command-line tests go through parse(), which builds an argument vector as main would get it, and
 * then compare either the filled Options or the exact error message. The key script and clock
 * tests call their parsers directly, although a bad script is also tried through --keys. Every
 * case starts with fresh Options or buffers, so nothing carries over from one to the next.
 */
#include "platform/host_program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/frontend/key_script.h"
#include "platform/host/services/clock.h"

namespace {

// Takes the words by value because argv needs writable characters. The pointers lead into this
// copy and are good only until the function returns. The program's name goes first, as in a real
// argv.
bool parse(std::vector<std::string> words, host::Options& options, std::string& error) {
    std::vector<char*> argv;
    static char program[] = "quorvista";
    argv.push_back(program);
    for (std::string& word : words) argv.push_back(word.data());
    return host::parseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(CommandLine, OptionsConfigureThePc) {
    host::Options options;
    std::string error;
    ASSERT_TRUE(parse({"--cdrom", "e=/a,/b", "--drive", "F=/f", "--ui", "headless", "--keys", "\\r", "--clock",
                       "23:59:58.50", "--cdrom-version", "2.10", "--png", "p.png", "/folder"},
                      options, error))
        << error;
    ASSERT_EQ(options.cdroms.size(), 1u);
    // A drive letter may be given in lower case and is stored in upper case. The comma in the
    // value separates two paths of the same drive.
    EXPECT_EQ(options.cdroms[0].letter, 'E');
    EXPECT_EQ(options.cdroms[0].paths, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(options.drives[0].paths, (std::vector<std::string>{"/f"}));
    // Hundredths of a second since midnight: 23 * 360000 + 59 * 6000 + 58 * 100 + 50 = 8639850.
    EXPECT_EQ(options.clockStart.value(), 8639850u);
    // The major number is the high byte and the two decimals are the low byte as a plain binary
    // number: 10 is 0Ah, not 10h.
    EXPECT_EQ(options.cdromVersion, 0x020A);
    EXPECT_EQ(options.programFolder, "/folder");
    EXPECT_EQ(options.pngPath, "p.png");
}

TEST(CommandLine, GnuForms) {
    // An empty uiName means that --ui was not given, and "." is the folder when none is named. The
    // value of --demo is optional: a following word that is itself an option is not taken for it,
    // so "--demo --ui headless" leaves demoFolder empty and still sets the interface.
    const struct {
        std::vector<std::string> words;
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
    for (const auto& c : cases) {
        host::Options options;
        std::string error;
        ASSERT_TRUE(parse(c.words, options, error)) << c.words[0] << ": " << error;
        EXPECT_EQ(options.programFolder, c.folder) << c.words[0];
        // Turns the optional setting into a word so that "not given" can be compared like the
        // rest. Whatever is neither headless nor window reads as "terminal".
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

TEST(CommandLine, CdromVersionIsDigitsOnly) {
    // 255.99 is the largest version, as each part has one byte: FFh and 63h. A leading zero in the
    // major number is accepted, so 02.05 equals 2.05.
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
    // Exactly two decimals are needed, so "2.2" is not read as 2.20, and 256.00 no longer fits its
    // byte. Signs and spaces are refused too, though the usual number functions would accept them
    // in front.
    for (const char* bad : {"2.-1", " 2.23", "+2.23", "2.2", "2.234", "2", ".23", "256.00", "2.2x", "2,23", "-2.23",
                            "2.23 ", "1000.00", ""}) {
        host::Options options;
        std::string error;
        EXPECT_FALSE(parse({"--cdrom-version", bad}, options, error)) << bad;
        // The message quotes the text as it was typed, spaces and emptiness included.
        EXPECT_EQ(error, std::string("--cdrom-version takes X.YY in digits (such as 2.23), not \"") + bad + "\"");
    }
}

TEST(CommandLine, MistakesAreRefusedWithTheirReason) {
    // Some mistakes lie in one word, others only in a combination: --keys is fine until the
    // interface is not headless, and a drive is fine until its letter comes again. Letters are
    // compared without case, so "E=/x" and "e=/y" clash, and the message names the drive in upper
    // case.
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
    };
    for (const auto& c : cases) {
        host::Options options;
        std::string error;
        EXPECT_FALSE(parse(c.words, options, error)) << c.words[0];
        // The whole message is compared, so any change of its wording has to be made here as well.
        EXPECT_EQ(error, c.reason) << c.words[0];
    }
}

// Keys without a character give two codes, a 0 and then the key's scan code: {Up} is 0, 72. Text
// in UTF-8 becomes code page 437, so the two bytes of an e acute give the single code 82h.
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
    // Refused are an unclosed or empty brace, a key without a code such as {F11}, a backslash with
    // nothing after it, and \x without two hex digits.
    for (const char* bad : {"{Up", "{F11}", "{Fx}", "{}", "\\", "\\q", "\\x1", "\\xzz"}) {
        std::vector<uint8_t> codes;
        std::string error;
        EXPECT_FALSE(host::parseKeyScript(bad, codes, error)) << bad;
    }
}

TEST(KeyScript, ErrorsQuoteTheScriptInWholeCharacters) {
    // The quotation starts at the faulty brace and is cut to a limit: of seven accented letters
    // after {Nope} six are shown, twelve characters in all. Each takes two bytes, so a cut or an
    // escape that took one byte would leave broken UTF-8 in the message.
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

TEST(ScriptedClock, MovesOnAHundredthAtEveryReading) {
    host::Clock clock;
    uint32_t start = 0;
    // The last hundredth of the day, 8639999 of 8640000, so that a single step has to carry
    // through every field.
    ASSERT_TRUE(host::Clock::parse("23:59:59.99", start));
    clock.startScripted(start);
    // The first reading gives the start itself and the step comes after it, so the second one is
    // already midnight. The order of the two calls matters.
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
