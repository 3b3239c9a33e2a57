/*
 * Runs the emulated machine, or a set of checks, in a forked child, so that ending the run or
 * changing the machine's state does not touch the test process. For a full run the child sets up
 * drives, clock, keys and front end, and when the machine ends it sends exit code, screen, console
 * and report down a pipe. The parent reads them in that same order, then collects the child. The
 * lighter way for checks alone sends nothing back but an exit status.
 */
#include "tests/support/child_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "app/startup.h"
#include "display/font_table.h"
#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/frontend/key_script.h"
#include "tests/support/extension_log.h"

namespace testing_support {

namespace {

// Keys from the script; console lines kept for the parent; the setup told of each play.
class TestFrontEnd : public host::HeadlessFrontEnd {
public:
    // The console and the setup are held by reference and must outlive the front end; the keys are
    // copied.
    TestFrontEnd(host::Pc& machine, const std::vector<uint8_t>& keys, std::string& console, const RunSetup& setup)
        : HeadlessFrontEnd(machine.vga, keys, ""), machine_(machine), keys_(keys), console_(console), setup_(setup) {}

    // Without a callback after plays the base class handles the keys. With one, the whole script
    // is pressed at the first call, and a read that waits on an empty keyboard then asks for a
    // break.
    void collectKeys(host::Keyboard& keyboard, bool wait) override {
        if (!setup_.afterPlay) return HeadlessFrontEnd::collectKeys(keyboard, wait);
        // Keys may still come while players run: only a read that waits ends the run.
        if (!typed_) {
            for (uint8_t code : keys_) keyboard.press(code);
            typed_ = true;
        }
        if (wait && !keyboard.waiting()) keyboard.requestBreak();
    }
    void consoleLine(const std::string& line) override { console_ += line + "\n"; }
    void comeBack() override {
        ++plays_;
        if (!setup_.afterPlay) return;
        setup_.afterPlay(machine_, plays_);
        // Keys typed after plays end the run only by a read that waits: one that never
        // comes, from a system that plays on for ever, ends it here.
        if (plays_ >= longestPlaySeries) machine_.keyboard.requestBreak();
    }

private:
    static constexpr int longestPlaySeries = 100;
    host::Pc& machine_;
    std::vector<uint8_t> keys_;
    std::string& console_;
    const RunSetup& setup_;
    // Without this each call would press the script again, and the keyboard would not run empty.
    bool typed_ = false;
    int plays_ = 0;
};

// write may take fewer bytes than it is given, so it is repeated for the rest. A failure ends the
// process at once, so this is for the child only.
void writeAll(int descriptor, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written <= 0) _exit(120);
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

// The length goes first, as four bytes in the machine's own order, since the reader is the same
// program. "ok" is sent as 6 bytes, an empty piece as the 4 of its length.
void writePiece(int descriptor, const std::string& piece) {
    const uint32_t size = static_cast<uint32_t>(piece.size());
    writeAll(descriptor, &size, sizeof size);
    writeAll(descriptor, piece.data(), piece.size());
}

// False when the pipe ends or fails before the full size has come: what was read by then stays in
// the buffer.
bool readAll(int descriptor, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(descriptor, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool readPiece(int descriptor, std::string& piece) {
    uint32_t size = 0;
    if (!readAll(descriptor, &size, sizeof size)) return false;
    piece.resize(size);
    return readAll(descriptor, piece.data(), size);
}

// Leaves the process rather than returning to the test, whose code would otherwise run a second
// time in the child. A key script that does not parse ends it before any result is sent.
[[noreturn]] void runInChild(const RunSetup& setup, int descriptor) {
    host::Pc& machine = host::pc();
    // Static, so the handler below can name it without capturing it.
    static std::string console;
    std::string error;
    std::vector<uint8_t> keys;
    if (!host::parseKeyScript(setup.keys, keys, error)) _exit(121);

    machine.drives.map(2, std::make_shared<host::FolderDrive>(setup.programFolder));
    // Drives count from A as 0, as the letters of the CD-ROMs do below: 2 is C.
    machine.drives.setCurrentDrive(2);
    for (const auto& [letter, discs] : setup.cdroms) {
        auto device = std::make_shared<host::DiscChanger>(discs);
        const unsigned drive = static_cast<unsigned>(letter - 'A');
        machine.drives.map(drive, device);
        machine.cdromExtension.attach(drive, device.get());
        machine.cdromDevices.push_back(device);
    }
    machine.cdromExtension.observe(&extensionLog());
    machine.clock.startScripted(setup.clockStart, setup.readingsPerHundredth);
    machine.frontEnd = std::make_unique<TestFrontEnd>(machine, keys, console, setup);
    // After the usual setup, so that it can change what was set above. The end handler comes later
    // and replaces one set here.
    if (setup.configure) setup.configure(machine);

    // The order and sizes must match the reads in runChild. The report is made here because the
    // state it tells of exists only in the child. The process itself exits with 0 whatever the
    // run's own code, which travels in the pipe.
    machine.onEnd = [&setup, descriptor, &machine](int exitCode) {
        const std::vector<uint8_t> screen = host::textScreenDump(machine.vga);
        const int32_t code = exitCode;
        writeAll(descriptor, &code, sizeof code);
        writePiece(descriptor, std::string(screen.begin(), screen.end()));
        writePiece(descriptor, console);
        writePiece(descriptor, setup.report ? setup.report() : std::string());
        close(descriptor);
        _exit(0);
    };
    if (setup.body) {
        setup.body();
        host::endRun(0);
    }
    startSystem();
}

// Needs a running test, as it reads the current test's results. In a child these are a copy that
// begins with the failures from before the fork.
int failedChecks() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed();
    return failed;
}

}  // namespace

// Column and row count from one; a row has 80 cells of two bytes, the character first. Column 3 of
// row 2 is at ((2 - 1) * 80 + 3 - 1) * 2 = 164.
std::string RunResult::text(int column, int row, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(screen[((row - 1) * 80 + column - 1 + i) * 2]);
    return out;
}

RunResult runChild(const RunSetup& setup) {
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        close(channel[0]);
        runInChild(setup, channel[1]);
    }
    // The parent must drop its own writing end, or a child that dies early would leave it waiting
    // for an end of file that never comes.
    close(channel[1]);
    RunResult result;
    int32_t code = -1;
    std::string screen;
    // Read before waiting for the child: results larger than the pipe holds would block the child
    // in its write while the parent waited for it to exit.
    const bool complete = readAll(channel[0], &code, sizeof code) && readPiece(channel[0], screen) &&
                          readPiece(channel[0], result.console) && readPiece(channel[0], result.report);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The status is the raw one from waitpid: on Linux an exit with 121 shows as 121 * 256 =
    // 30976.
    if (!complete)
        throw std::runtime_error("the run ended without its results (status " + std::to_string(status) + ")");
    result.exitCode = code;
    result.screen.assign(screen.begin(), screen.end());
    return result;
}

std::string displaySetUp() {
    const host::Vga& vga = host::pc().vga;
    // One differing row in any of the 256 glyphs is enough to leave "system font" out of the
    // answer.
    bool systemFont = true;
    for (unsigned glyph = 0; glyph < 256; ++glyph)
        for (unsigned row = 0; row < 16; ++row)
            systemFont = systemFont && vga.glyphRow(glyph, row) == fontTable[glyph * 16 + row];
    const uint8_t* entry = vga.colourOf(4);
    return std::string(systemFont ? "system font " : "") + (vga.cursorVisible() ? "cursor " : "hidden ") +
           std::to_string(entry[0]) + "," + std::to_string(entry[1]) + "," + std::to_string(entry[2]);
}

void inChild(const std::function<void()>& checks) {
    // Text still in the buffer would be copied by the fork and printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        const int failedBefore = failedChecks();
        // A system that ends during the checks would cut them short; the code 2 tells that apart
        // from failed checks.
        host::pc().onEnd = [](int) {
            std::fflush(stdout);
            _exit(2);
        };
        checks();
        // _exit does not flush, so the messages of failed checks could be lost.
        std::fflush(stdout);
        // Failures recorded here stay in the child's memory. Only the exit code reaches the
        // parent, and only failures added since the fork count.
        _exit(failedChecks() > failedBefore ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code and counts as -1, a failure too.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(code, 0) << (code == 2 ? "the system ended in the child" : "the child's checks failed (above)");
}

}  // namespace testing_support
