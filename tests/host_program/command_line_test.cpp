#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_program/command_line.h"
#include "platform/host/frontend/key_script.h"
#include "platform/host/services/clock.h"

namespace {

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
    EXPECT_EQ(options.cdroms[0].letter, 'E');
    EXPECT_EQ(options.cdroms[0].paths, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(options.drives[0].paths, (std::vector<std::string>{"/f"}));
    EXPECT_EQ(options.clockStart.value(), 8639850u);
    EXPECT_EQ(options.cdromVersion, 0x020A);
    EXPECT_EQ(options.programFolder, "/folder");
    EXPECT_EQ(options.pngPath, "p.png");
}

TEST(CommandLine, MistakesAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},           {"--cdrom"},           {"--cdrom", "D"},         {"--cdrom", "1=/x"},
        {"--cdrom", "D=/a,"},  {"--ui", "paper"},     {"--clock", "10:00"},     {"--clock", "25:00:00.00"},
        {"--clock", "1:2:3.4"}, {"--clock", "10:00:00.000"}, {"--cdrom-version", "two"}, {"a", "b"},
        {"--demo", "/d", "folder"},
    };
    for (const auto& words : cases) {
        host::Options options;
        std::string error;
        EXPECT_FALSE(parse(words, options, error)) << words[0];
        EXPECT_FALSE(error.empty()) << words[0];
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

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
    for (const char* bad : {"{Up", "{F11}", "{Fx}", "{}", "\\", "\\q", "\\x1", "\\xzz"}) {
        std::vector<uint8_t> codes;
        std::string error;
        EXPECT_FALSE(host::parseKeyScript(bad, codes, error)) << bad;
    }
}

TEST(ScriptedClock, MovesOnAHundredthAtEveryReading) {
    host::Clock clock;
    uint32_t start = 0;
    ASSERT_TRUE(host::Clock::parse("23:59:59.99", start));
    clock.startScripted(start);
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
