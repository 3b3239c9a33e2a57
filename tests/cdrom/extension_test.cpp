/*
 * Checks which way a door command takes to a CD-ROM drive: through the extension's function 1510h,
 * or straight to the driver's strategy and interrupt entries, as the reported version decides.
 * Tests attach DiscChanger devices to the machine of a child run, issue commands from the run's
 * body, and compare a text built from extensionLog(), which records both the calls and the
 * requests served. The helper requests sends the same status request twice, so work done once
 * shows apart from work done per request. The last test uses a DiscChanger alone, with no child
 * run.
 */
#include "cdrom/extension.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cdrom/door.h"
#include "linux_program/command_line.h"
#include "platform/host/cdrom/disc_changer.h"
#include "tests/support/child_run.h"
#include "tests/support/extension_log.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

// What the extension was asked, one word per call: "C" for 150Ch, "0" 1500h, "1" 1501h,
// "D" 150Dh, "X" 1510h, "s"/"i" for far calls to a driver's strategy/interrupt entry
// (with the driver's index behind it).
std::string callsSoFar() {
    // The words keep the order of the calls, so a comparison with the expected text also fails on
    // a call too many, one missing or two swapped.
    std::string text;
    for (const host::ExtensionCall& call : testing_support::extensionLog().calls) {
        if (call.farCall) {
            text += call.function == host::ExtensionService::strategyOffset ? "s" : "i";
            // For a far call the drive field holds 0C00h for the first driver and 10h more for
            // each one after it: 0C10h gives (0C10h - 0C00h) / 10h = 1, printed as "s1" or "i1".
            text += std::to_string((call.drive - 0x0C00) / 0x10);
        } else {
            switch (call.function) {
                case 0x150C: text += "C"; break;
                case 0x1500: text += "0"; break;
                case 0x1501: text += "1"; break;
                case 0x150D: text += "D"; break;
                case 0x1510: text += "X"; break;
                default: text += "?"; break;
            }
        }
        text += " ";
    }
    return text;
}

struct Route {
    // Major number in the high byte, minor number in binary in the low one: 0217h is 2.23, as 17h
    // is 23.
    uint16_t version = 0x0217;
    bool versionCallFails = false;
    std::vector<char> drives = {'D'};
    // Applies to the second entry of drives alone; the others are attached as subunit 0.
    uint8_t secondSubunit = 0;
    bool noDrives = false;
};

// Sends two status requests to the drive and reports the calls and the results.
RunResult requests(const Route& route, uint16_t drive) {
    TempFolder disc;
    RunSetup setup;
    setup.programFolder = disc.path();
    // Route and disc are captured by reference, which holds because both outlive the runChild call
    // at the end of this function.
    setup.configure = [&route, &disc](host::Pc& machine) {
        machine.cdromExtension.version = route.version;
        if (route.versionCallFails)
            testing_support::extensionLog().answer = [](platform::InterruptRegisters& registers) {
                // Carry is set for 150Ch alone, so the hook does not disturb the calls that follow
                // the failed one.
                if (registers.ax == 0x150C) registers.flags |= platform::carryFlag;
            };
        machine.cdromExtension.installedWithoutDrives = route.noDrives;
        for (size_t i = 0; i < route.drives.size(); ++i) {
            // attach receives a bare pointer. The shared pointer stored in cdromDevices is what
            // keeps the device alive after this pass of the loop.
            auto device = std::make_shared<host::DiscChanger>(std::vector<std::filesystem::path>{disc.path()});
            machine.cdromExtension.attach(static_cast<unsigned>(route.drives[i] - 'A'), device.get(),
                                          i == 1 ? route.secondSubunit : 0);
            machine.cdromDevices.push_back(device);
        }
    };
    // Static so that body and report, two separate callbacks, can share it. It is appended to and
    // never cleared: the cases expect just two results each because every run adds to its own
    // child's copy.
    static std::string results;
    setup.body = [drive] {
        // The second pass shows what is remembered. On the direct route "C 0 1 D" appears once,
        // followed by "s0 i0" twice.
        for (int i = 0; i < 2; ++i) {
            // EEh marks bytes nobody has written. A result of 06EE means the control code was
            // filled in but no answer came back, while 0616 means the drive answered.
            DoorStatusBlock block = {{0, 0xEE, 0xEE, 0xEE, 0xEE}};
            const uint16_t status = readDoorStatus(drive, block);
            char text[64];
            std::snprintf(text, sizeof text, "%04X:%02X%02X ", status, block.bytes[0], block.bytes[1]);
            results += text;
        }
    };
    setup.report = [] { return callsSoFar() + "| " + results; };
    return runChild(setup);
}

TEST(ExtensionRoutes, ChosenByTheVersionAskedOnce) {
    // The versions sit on both sides of the two limits: 0210h against 020Fh for function 1510h,
    // and 0200h against 01FFh for asking 150Dh. The failing call carries 0217h and still goes
    // direct, so the version of a failed call does not count.
    const struct {
        const char* what;
        Route route;
        const char* calls;
    } cases[] = {
        {"0210h (2.16, the minor number in binary) and later: function 1510h", {0x0210}, "C X X "},
        {"0217h (2.23): function 1510h", {0x0217}, "C X X "},
        {"0200h (2.00): direct, drive numbers from 150Dh", {0x0200}, "C 0 1 D s0 i0 s0 i0 "},
        {"020Fh (2.15): direct, drive numbers from 150Dh", {0x020F}, "C 0 1 D s0 i0 s0 i0 "},
        {"01FFh, below 2.00: direct, consecutive drives", {0x01FF}, "C 0 1 s0 i0 s0 i0 "},
        {"version 0 taken as 1.00", {0x0000}, "C 0 1 s0 i0 s0 i0 "},
        {"failing version call", {0x0217, true}, "C 0 1 s0 i0 s0 i0 "},
    };
    for (const auto& c : cases) {
        // Drive 3 is D:, the one drive a default Route attaches.
        const RunResult result = requests(c.route, 3);
        // 0100h is a device status with just the done bit set, so no error is reported.
        EXPECT_EQ(result.report, std::string(c.calls) + "| 0100:0616 0100:0616 ") << c.what;
    }
}

// The version as a user gives it on the command line: its minor number becomes binary, so
// 2.10 to 2.15 lie below 0210h.
TEST(ExtensionRoutes, ChosenByTheCommandLineVersion) {
    const struct {
        const char* version;
        const char* calls;
    } cases[] = {
        {"2.10", "C 0 1 D s0 i0 s0 i0 "},
        {"2.15", "C 0 1 D s0 i0 s0 i0 "},
        {"2.16", "C X X "},
    };
    for (const auto& c : cases) {
        const char* argv[] = {"quorvista", "--no-config", "--cdrom-version", c.version};
        host::Options options;
        std::string error;
        ASSERT_TRUE(host::parseOptions(4, const_cast<char**>(argv), options, error)) << error;
        Route route;
        // "2.10" arrives as 020Ah and "2.16" as 0210h, which is why only the latter reaches
        // function 1510h.
        route.version = options.cdromVersion;
        EXPECT_EQ(requests(route, 3).report, std::string(c.calls) + "| 0100:0616 0100:0616 ") << c.version;
    }
}

TEST(ExtensionRoutes, TheSecondOfTwoDrivesOnTheDirectRoute) {
    Route route;
    route.version = 0x0200;
    route.drives = {'E', 'F'};
    route.secondSubunit = 3;
    // Drive 5 is F:, the second entry, so its driver has index 1 and the far calls read "s1 i1".
    // Taking the first driver for every drive would give "s0 i0".
    const RunResult result = requests(route, 5);
    EXPECT_EQ(result.report, "C 0 1 D s1 i1 s1 i1 | 0100:0616 0100:0616 ");

    TempFolder disc;
    RunSetup setup;
    setup.programFolder = disc.path();
    setup.configure = [&disc](host::Pc& machine) {
        // Below 2.00 the drive numbers are taken as consecutive, so this run checks the subunit
        // without the help of 150Dh.
        machine.cdromExtension.version = 0x0100;
        for (unsigned drive : {4u, 5u}) {
            auto device = std::make_shared<host::DiscChanger>(std::vector<std::filesystem::path>{disc.path()});
            machine.cdromExtension.attach(drive, device.get(), drive == 5 ? 3 : 0);
            machine.cdromDevices.push_back(device);
        }
    };
    setup.body = [] { ejectDisc(5); };
    setup.report = [] {
        const auto& served = testing_support::extensionLog().requests;
        // Byte 1 of a device request holds the subunit. Anything but exactly one request gives
        // "none" and fails the comparison.
        return served.size() == 1 ? std::to_string(served[0].request.drive) + " subunit " +
                                        std::to_string(served[0].request.request[1])
                                  : std::string("none");
    };
    EXPECT_EQ(runChild(setup).report, "5 subunit 3");
}

TEST(ExtensionRoutes, NoDriverReached) {
    // On the direct route a drive that is not found gives FFFFh and no far call, so no "s" or "i"
    // appears. On function 1510h the extension is asked each time and the status stays 0. In both
    // the block starts with 06, so the control code is filled in before it is known whether a
    // driver can be reached.
    const struct {
        const char* what;
        Route route;
        uint16_t drive;
        const char* report;
    } cases[] = {
        {"not a CD-ROM drive, direct route", {0x0200}, 2, "C 0 1 D | FFFF:06EE FFFF:06EE "},
        {"no drive at all: the install check is not repeated",
         {0x0200, false, {}, 0, true},
         3,
         "C 0 1 D | FFFF:06EE FFFF:06EE "},
        {"not its drive on function 1510h: the status as it was", {0x0217}, 2, "C X X | 0000:06EE 0000:06EE "},
    };
    for (const auto& c : cases) EXPECT_EQ(requests(c.route, c.drive).report, c.report) << c.what;
}

TEST(ExtensionRoutes, DirectRequestForAnotherDriveLeavesTheBlockUntouched) {
    TempFolder disc;
    RunSetup setup;
    setup.programFolder = disc.path();
    setup.configure = [&disc](host::Pc& machine) {
        machine.cdromExtension.version = 0x0100;
        auto device = std::make_shared<host::DiscChanger>(std::vector<std::filesystem::path>{disc.path()});
        machine.cdromExtension.attach(3, device.get());
        machine.cdromDevices.push_back(device);
    };
    static std::string result;
    setup.body = [] {
        DeviceRequest request;
        // Distinct values, A0h to B9h, in the 26 bytes, so that a write or a shift anywhere among
        // them shows in the comparison.
        for (uint8_t i = 0; i < 26; ++i) request.bytes[i] = static_cast<uint8_t>(0xA0 + i);
        const DeviceRequest before = request;
        // Drive 7 is H:, while only drive 3 is attached. The 65535 expected below is FFFFh, the
        // same answer as for the unreachable drives above.
        const uint16_t status = sendDeviceRequest(7, request);
        result =
            std::to_string(status) + (std::memcmp(&before, &request, sizeof request) == 0 ? " untouched" : " changed");
    };
    setup.report = [] { return result; };
    EXPECT_EQ(runChild(setup).report, "65535 untouched");
}

TEST(DoorCommands, RequestAndControlBlocks) {
    TempFolder disc;
    RunSetup setup;
    setup.programFolder = disc.path();
    setup.cdroms = {{'D', {disc.path()}}};
    setup.body = [] {
        setDoorLock(3, false);
        setDoorLock(3, true);
        // Starts with 9 on purpose: the served control block begins with 6, so readDoorStatus sets
        // the control code itself, whatever the caller left there.
        DoorStatusBlock block = {{9, 0, 0, 0, 0}};
        readDoorStatus(3, block);
        setDoorLock(3, false);
        ejectDisc(3);
        closeTray(3);
    };
    setup.report = [] {
        std::string text;
        for (const testing_support::StampedRequest& stamped : testing_support::extensionLog().requests) {
            const host::ServedRequest& served = stamped.request;
            char line[96];
            const auto& r = served.request;
            // Count and sector are words with the low byte first, hence the shifts. Bytes 13 to 25
            // lie behind the 13 that byte 0 declares, and are printed to pin down what is sent
            // there as well.
            std::snprintf(line, sizeof line, "len=%u cmd=%u media=%u count=%u sector=%u volume=%u%u%u%u control=", r[0],
                          r[2], r[13], r[18] | r[19] << 8, r[20] | r[21] << 8, r[22], r[23], r[24], r[25]);
            text += line;
            // Command 12 writes a control block to the device and command 3 reads one. The first
            // control byte picks the action: 1 with 0 or 1 unlocks or locks, 0 ejects, 5 closes
            // the tray, 6 asks for the status.
            for (uint8_t byte : served.control) text += std::to_string(byte) + ".";
            text += "\n";
        }
        return text;
    };
    EXPECT_EQ(runChild(setup).report,
              "len=13 cmd=12 media=0 count=2 sector=0 volume=0000 control=1.0.\n"
              "len=13 cmd=12 media=0 count=2 sector=0 volume=0000 control=1.1.\n"
              "len=13 cmd=3 media=0 count=5 sector=0 volume=0000 control=6.0.0.0.0.\n"
              "len=13 cmd=12 media=0 count=2 sector=0 volume=0000 control=1.0.\n"
              "len=13 cmd=12 media=0 count=1 sector=0 volume=0000 control=0.\n"
              "len=13 cmd=12 media=0 count=1 sector=0 volume=0000 control=5.\n");
}

TEST(DiscChanger, EjectTakesTheDiscOutAndCloseLoadsTheNext) {
    host::DiscChanger changer({"/one", "/two", "/three"});
    EXPECT_TRUE(changer.ready());
    EXPECT_EQ(changer.root(), "/one");
    // 0 means the eject was carried out; a locked door gives another value and leaves the disc in
    // place, as the end of this test shows.
    EXPECT_EQ(changer.eject(), 0);
    EXPECT_FALSE(changer.ready());
    EXPECT_TRUE(changer.doorOpen());
    EXPECT_FALSE(changer.discPresent());
    // Closing an open tray is what moves on to the next disc, not ejecting.
    EXPECT_EQ(changer.closeTray(), 0);
    EXPECT_EQ(changer.root(), "/two");
    EXPECT_EQ(changer.closeTray(), 0) << "closing a closed tray changes nothing";
    EXPECT_EQ(changer.root(), "/two");
    // From "/two" the first pair loads "/three" and the second wraps round to "/one".
    changer.eject();
    changer.closeTray();
    changer.eject();
    changer.closeTray();
    EXPECT_EQ(changer.root(), "/one") << "after the last, the first again";
    changer.eject();
    changer.closeTray();
    EXPECT_EQ(changer.root(), "/two") << "and round again";
    changer.setLock(true);
    EXPECT_NE(changer.eject(), 0);
    EXPECT_TRUE(changer.ready());
}

}  // namespace
