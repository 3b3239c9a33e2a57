// The host program: builds the PC from its options, then runs the system on it. It is
// built twice: quorvista, and quorvista-window with the window front-end. The window needs
// SDL2 and some fifty libraries behind it, which quorvista would otherwise load at every
// start; so quorvista hands --ui window over to quorvista-window.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/startup.h"
#include "linux_program/beside_this_program.h"
#include "linux_program/check.h"
#include "linux_program/command_line.h"
#include "linux_program/demo.h"
#include "linux_program/setup.h"
#include "platform/host/pc.h"
#include "platform/host/signals.h"
#include "platform/host/text/cp437_text.h"
#include "platform/host/watchdog.h"
#ifdef QUORVISTA_WINDOW
#include "platform/host/frontend/window/window_front_end.h"
#endif

#ifndef QUORVISTA_VERSION
#define QUORVISTA_VERSION "0.1"
#endif

namespace {

// What the user gave us may be quoted in it: nothing of it reaches the terminal raw.
void complain(const std::string& text) {
    std::fputs(("quorvista: " + host::printableUtf8(text) + "\n").c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    if (!host::parseOptions(argc, argv, options, error)) {
        complain(error + " (see --help)");
        return 2;
    }
    if (options.help) {
        std::fputs(host::usageText, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("quorvista %s\n", QUORVISTA_VERSION);
        return 0;
    }
    if (options.check) {
        if (!host::configureDrives(host::pc(), options, error)) {
            complain(error + " (see --help)");
            return 2;
        }
        return host::checkCollection(host::pc(), options, stdout, stderr);
    }
#ifdef QUORVISTA_WINDOW
    const host::WindowOpener openWindow = host::openWindowFrontEnd;
#else
    const host::WindowOpener openWindow;
    if (options.ui == host::Ui::window) {
        std::string windowProgram;
        if (!host::besideThisProgram("quorvista-window", windowProgram, error)) {
            complain(error);
            return 2;
        }
        execv(windowProgram.c_str(), argv);
        complain("no window front-end here (" + windowProgram + " was built without SDL2 or is missing) (see --help)");
        return 2;
    }
#endif
    host::Pc& machine = host::pc();
    if (!host::configureDrives(machine, options, error) || !host::checkFrontEnd(options, error)) {
        complain(error + " (see --help)");
        return 2;
    }
    if (options.demo && (!host::prepareDemo(options, error) || !host::mapDemoDrives(machine, options, error))) {
        complain(error);
        return 1;
    }
    // A FIFO or device under the system's names would hold the system up for good.
    const std::string refusal = host::startUpRefusal(machine);
    if (!refusal.empty()) {
        complain(refusal);
        return 1;
    }
    // The system goes on as it always does; the user learns where to look.
    const std::string warning = host::startUpWarning(machine);
    if (!warning.empty()) complain(warning + "; quorvista --check with the same options says what to mend");
    // From here on a signal is noted and acted on at a safe point, with one way out for all.
    host::signals::install();
    host::watchdog::start();
    if (!host::openFrontEnd(machine, options, openWindow, error)) {
        complain(error + " (see --help)");
        return 2;
    }
    // The system's own message for a folder without the catalogue is French and bare; the
    // user learns, after it, where to go from there.
    if (!host::catalogueInProgramFolder(machine))
        machine.onEnd = [folder = options.programFolder](int exitCode) {
            if (exitCode == 1) std::fputs(host::printableLines(host::noCatalogueAdvice(folder)).c_str(), stderr);
        };
    startSystem();
}
