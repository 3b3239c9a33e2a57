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
#include "terminal/cp437_text.h"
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

// A problem before the screens start, complained of and, in the window's program, shown in a
// box as well: a program started from a desktop has nobody reading its standard error.
void tellProblem(const std::string& text) {
    complain(text);
#ifdef QUORVISTA_WINDOW
    host::showProblem("quorvista: " + text);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    if (!host::parseOptions(argc, argv, options, error)) {
        tellProblem(error + " (see --help)");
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
    host::WindowSettings windowSettings;
    windowSettings.pcAspect = options.pcAspect;
    const std::string configPath = host::defaultConfigPath();
    if (!configPath.empty()) windowSettings.sizeFile = configPath.substr(0, configPath.rfind('/') + 1) + "window-size";
    const host::WindowOpener openWindow = [&windowSettings](const host::Vga& vga, std::string& openError) {
        return host::openWindowFrontEnd(vga, windowSettings, openError);
    };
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
        tellProblem(error + " (see --help)");
        return 2;
    }
    if (options.demo && (!host::prepareDemo(options, error) || !host::mapDemoDrives(machine, options, error))) {
        tellProblem(error);
        return 1;
    }
    // A FIFO or device under the system's names would hold the system up for good.
    const std::string refusal = host::startUpRefusal(machine);
    if (!refusal.empty()) {
        tellProblem(refusal);
        return 1;
    }
    // The system goes on as it always does; the user learns where to look.
    const std::string warning = host::startUpWarning(machine);
    if (!warning.empty()) complain(warning + "; quorvista --check with the same options says what to mend");
    // From here on a signal is noted and acted on at a safe point, with one way out for all.
    host::signals::install();
    if (!host::openFrontEnd(machine, options, openWindow, error)) {
        complain(error + " (see --help)");
        return 2;
    }
    // Without a drive the system would ask for a disc for good, and say nothing more; a folder
    // without the catalogue stops it before that.
    const std::string noDrive = host::noCdromDriveWarning(options);
    const bool noDriveMatters = !noDrive.empty() && host::catalogueInProgramFolder(machine);
    if (noDriveMatters) complain(noDrive);
#ifdef QUORVISTA_WINDOW
    // Beside the title while the system runs: its screens stay as they are.
    std::string titleNote = warning.empty() ? "" : warning + " (quorvista --check says what to mend)";
    if (noDriveMatters) titleNote += (titleNote.empty() ? "" : "; ") + noDrive;
    if (!titleNote.empty()) host::setTitleNote(titleNote);
#endif
    // The system's own message for a folder without the catalogue is French and bare; the
    // user learns, after it, where to go from there.
    const bool catalogueThere = host::catalogueInProgramFolder(machine);
    machine.onEnd = [catalogueThere, folder = options.programFolder](int exitCode) {
        std::string advice;
        if (!catalogueThere && exitCode == 1) advice = host::noCatalogueAdvice(folder);
        std::fputs(host::printableLines(advice).c_str(), stderr);
#ifdef QUORVISTA_WINDOW
        // The system's start-up message or input/output error report, which went to
        // standard output.
        const std::string said = host::consoleLinesShown() + advice;
        if (exitCode != 0 && exitCode != 255 && !said.empty()) host::showProblem(said);
#endif
    };
    startSystem();
}
