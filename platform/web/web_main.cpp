// The browser's program: the Linux program's options build the PC, then the system runs on
// it, with the page as its front-end (or headless, for the tests in node).
#include <cstdio>
#include <string>

#include "app/startup.h"
#include "linux_program/command_line.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/pc.h"
#include "platform/web/page_front_end.h"
#include "platform/web/web_setup.h"

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    if (!host::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quorvista: %s\n", error.c_str());
        return 2;
    }
    if (!options.pngPath.empty()) {
        std::fprintf(stderr, "quorvista: --png is the Linux program's\n");
        return 2;
    }
    host::Pc& machine = host::pc();
    if (options.demo && !web::prepareDemo(options, error)) {
        std::fprintf(stderr, "quorvista: %s\n", error.c_str());
        return 1;
    }
    if (!web::configureDrives(machine, options, error)) {
        std::fprintf(stderr, "quorvista: %s\n", error.c_str());
        return 2;
    }
    if (host::chosenUi(options) == host::Ui::headless)
        machine.frontEnd = std::make_unique<host::HeadlessFrontEnd>(machine.vga, options.keys, options.dumpPath);
    else
        machine.frontEnd = std::make_unique<web::PageFrontEnd>(machine.vga);
    startSystem();
}
