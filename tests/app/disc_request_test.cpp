/*
 * Runs the disc prompt and the timed wait on a simulated PC whose clock moves on as it is read, so
 * every expected time is exact. The fixture calls requestDisc a number of times in one run and
 * builds a log as it goes: the door commands of the pass, its outcome and the clock after it, then
 * the final state of the door. The log comes back as the report of the run, which the tests
 * compare as a whole. The wait is also tested alone, from chosen start times.
 */
#include "app/disc_request.h"

#include <gtest/gtest.h>

#include <string>

#include "app/browser_state.h"
#include "platform/host/cdrom/disc_changer.h"
#include "tests/support/child_run.h"
#include "tests/support/extension_log.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

// Counts hundredths of a second since midnight: 10:00:00.00 is 3600000.
uint32_t at(unsigned hours, unsigned minutes, unsigned seconds, unsigned hundredths) {
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

std::string clockText(const platform::ClockReading& reading) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", reading.hours, reading.minutes, reading.seconds,
                  reading.hundredths);
    return text;
}

// The door commands the drive received since the last call, in order, as letters (U unlock,
// S status, E eject, C close), each with the seconds and hundredths the clock stood at.
std::string doorCommands() {
    std::string text;
    for (const testing_support::StampedRequest& stamped : testing_support::extensionLog().requests) {
        const std::vector<uint8_t>& control = stamped.request.control;
        // The first byte of the control block is the command. An empty block is taken as 0xFF,
        // which ends up as "?" without reading a byte that is not there. Command 1 needs its
        // second byte to tell locking from unlocking.
        switch (control.empty() ? 0xFF : control[0]) {
            case 1: text += control[1] ? "L" : "U"; break;
            case 6: text += "S"; break;
            case 0: text += "E"; break;
            case 5: text += "C"; break;
            default: text += "?"; break;
        }
        char at[16];
        std::snprintf(at, sizeof at, "%02u.%02u ", stamped.at.seconds, stamped.at.hundredths);
        text += at;
    }
    // Emptying the log here is what limits the next call to the commands of its own pass.
    testing_support::extensionLog().requests.clear();
    return text;
}

class DiscRequest : public ::testing::Test {
protected:
    // Runs passes of the prompt on drive D: (a changer of two discs), the tray as given.
    RunResult passes(const std::string& keys, int count, bool trayOpenAtStart, int16_t drive = 3) {
        RunSetup setup;
        setup.programFolder = disc.path();
        setup.cdroms = {{'D', {disc.path(), disc.path()}}};
        setup.keys = keys;
        setup.clockStart = at(10, 0, 0, 0);
        setup.configure = [trayOpenAtStart](host::Pc& machine) {
            if (trayOpenAtStart) machine.cdromDevices[0]->eject();
        };
        setup.body = [this, count, drive] {
            // Drives count from A: as 0, so 3 is D:, where the changer was set up; 100 is the
            // test's case of having no drive.
            cdDrive = static_cast<uint8_t>(drive);
            for (int i = 0; i < count; ++i) {
                // The literal is split before the 2 because a hex escape takes every hex digit
                // that follows: joined, it would be read as \xF82.
                const DiscRequestResult result = requestDisc(13, 25,
                                                             textOf<255>("Ins\x82rez le CD Mods Quorvista n\xF8"
                                                                         "2 puis pressez une touche"));
                platform::ClockReading now;
                // This reading moves the clock on too. A wait from 00.00 ends at the reading
                // 06.00, this one gives 06.01, and the next pass starts at 06.02.
                platform::readClock(now);
                log += doorCommands() + (result == DiscRequestResult::retry ? "retry " : "cancelled ") +
                       clockText(now) + "; ";
            }
            const host::DiscChanger& changer = static_cast<host::DiscChanger&>(*host::pc().cdromDevices[0]);
            log += changer.doorOpen() ? "open" : "closed";
            // An extended key comes as two bytes, 0 and a scan code. The prompt takes only the
            // first, so for the Up key 72 is still waiting.
            if (host::pc().keyboard.waiting()) log += " waiting " + std::to_string(host::pc().keyboard.take());
        };
        setup.report = [this] { return log; };
        return runChild(setup);
    }
    TempFolder disc;
    std::string log;
};

TEST_F(DiscRequest, DoorPasses) {
    // The tray's state decides the command after the status request: a closed door gets an eject,
    // an open one a close. Any key but Esc is followed by a wait of six seconds, while Esc returns
    // at once, so its clock still stands at the start.
    const struct {
        const char* what;
        const char* keys;
        int count;
        bool open;
        const char* log;  // per pass: each door command with the clock when it came, the outcome, the clock after
    } cases[] = {
        {"closed, then open on the next pass", "xy", 2, false,
         "U00.00 S00.00 E00.00 retry 10:00:06.01; U06.02 S06.02 C06.02 retry 10:00:12.03; closed"},
        {"open, Esc: closed and no wait", "\\e", 1, true, "U00.00 S00.00 C00.00 cancelled 10:00:00.00; closed"},
        {"open, another key: closed, then the wait", "x", 1, true, "U00.00 S00.00 C00.00 retry 10:00:06.01; closed"},
        {"Esc after an eject leaves the tray open", "\\e", 1, false,
         "U00.00 S00.00 E00.00 cancelled 10:00:00.00; open"},
        {"an extended key is a key; its scan code stays", "{Up}", 1, false,
         "U00.00 S00.00 E00.00 retry 10:00:06.01; open waiting 72"},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, and passes() only appends to the log.
        log.clear();
        const RunResult result = passes(c.keys, c.count, c.open);
        EXPECT_EQ(result.report, c.log) << c.what;
        EXPECT_EQ(result.text(13, 25, 56),
                  "Ins\x82rez le CD Mods Quorvista n\xF8"
                  "2 puis pressez une touche")
            << c.what;
        // White on red.
        EXPECT_EQ(result.attribute(13, 25), 0x4F) << c.what;
    }
}

// Without a drive no door command is logged, yet the keys work as before: two waits of six
// seconds, then Esc without one. The final "closed" is the changer on D:, which was not touched.
TEST_F(DiscRequest, WithoutADriveEveryPassTriesAgain) {
    const RunResult result = passes("ab\\e", 3, false, 100);
    EXPECT_EQ(result.report, "retry 10:00:06.01; retry 10:00:12.03; cancelled 10:00:12.04; closed");
}

TEST(WaitFor, EndsAtTheFirstReadingAtOrAfterTheTarget) {
    // From 10:59:57.30, six seconds lead to 11:00:03.30, so the next reading is 03.31. Hundredths
    // above 99 carry over: 150 end at 01.50. Past midnight the target wraps to the new day. With
    // five readings per hundredth, the first one at the target ends the wait and the next still
    // shows the same time.
    const struct {
        uint32_t start;
        uint8_t seconds, hundredths;
        const char* next;       // the reading after the one that ended the wait
        unsigned readings = 1;  // readings alike before the clock moves on
    } cases[] = {
        {at(10, 59, 57, 30), 6, 0, "11:00:03.31"},
        {at(10, 15, 20, 95), 6, 0, "10:15:26.96"},
        {at(10, 0, 0, 0), 0, 0, "10:00:00.01"},
        {at(10, 0, 0, 0), 0, 150, "10:00:01.51"},
        {at(23, 59, 58, 0), 6, 0, "00:00:04.01"},
        {at(23, 59, 59, 99), 0, 1, "00:00:00.01"},
        // A clock read several times per tick: a reading equal to the start is no new day.
        {at(10, 0, 0, 0), 6, 0, "10:00:06.00", 5},
        {at(23, 59, 58, 0), 6, 0, "00:00:04.00", 5},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        RunSetup setup;
        setup.programFolder = folder.path();
        setup.clockStart = c.start;
        setup.readingsPerHundredth = c.readings;
        // Static, so that the body can fill it and the report read it without a capture.
        static std::string next;
        setup.body = [&c] {
            waitFor(c.seconds, c.hundredths);
            platform::ClockReading reading;
            platform::readClock(reading);
            next = clockText(reading);
        };
        setup.report = [] { return next; };
        EXPECT_EQ(runChild(setup).report, c.next) << c.start;
    }
}

}  // namespace
