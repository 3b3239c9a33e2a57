// Whole runs, each in a child process of its own so that the system's module state starts
// fresh: the host PC is configured, the body runs (by default the whole system), and what
// the run left behind comes back to the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/pc.h"

namespace testing_support {

struct RunSetup {
    std::filesystem::path programFolder;
    // CD-ROM drives as changers of disc folders.
    std::vector<std::pair<char, std::vector<std::filesystem::path>>> cdroms;
    std::string keys;                   // a key script, as for --keys
    uint32_t clockStart = 10 * 360000;  // 10:00:00.00, one hundredth per reading
    unsigned readingsPerHundredth = 1;
    std::function<void(host::Pc&)> configure;
    // Called as each player run ends (counted from 1), before the system goes on: to type
    // keys while a player runs, or to leave the display as a player might.
    std::function<void(host::Pc&, int play)> afterPlay;
    // Runs instead of the whole system; returning from it ends the run with exit code 0.
    std::function<void()> body;
    // Called in the child when the run ends; its text comes back as the report.
    std::function<std::string()> report;
};

struct RunResult {
    int exitCode = -1;
    std::vector<uint8_t> screen;  // 4000 bytes: character, attribute
    std::string console;          // the console lines, each followed by '\n' (UTF-8)
    std::string report;

    uint8_t character(int column, int row) const { return screen[((row - 1) * 80 + column - 1) * 2]; }
    uint8_t attribute(int column, int row) const { return screen[((row - 1) * 80 + column - 1) * 2 + 1]; }
    // length cells from (column, row), as code page 437 bytes.
    std::string text(int column, int row, int length) const;
};

RunResult runChild(const RunSetup& setup);

// Runs the checks in a child process of their own, so that what they change in the host PC
// and the system's state goes with it; a check that fails there fails the test here.
void inChild(const std::function<void()>& checks);

// For a run's report: "system font" when the font plane holds the system's font, "cursor"
// or "hidden", and the red, green and blue of palette entry 4, as "system font hidden 20,22,20".
std::string displaySetUp();

}  // namespace testing_support
