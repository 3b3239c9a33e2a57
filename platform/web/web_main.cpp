// The browser's program: the Linux program's options build the PC, then the system runs on
// it, with the page as its front-end (or headless, for the tests in node).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "linux_program/check.h"
#include "linux_program/command_line.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/pc.h"
#include "platform/web/page_front_end.h"
#include "platform/web/web_setup.h"

namespace {

// The page's own option, first if given: the demo's program folder (its catalogue and
// configuration) with discs the user picked, given by --cdrom.
constexpr const char* demoCatalogueOption = "--demo-catalogue";

}  // namespace

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    const bool demoCatalogue = argc > 1 && std::strcmp(argv[1], demoCatalogueOption) == 0;
    std::vector<char*> arguments(argv, argv + argc + 1);  // with the null after the last
    if (demoCatalogue) arguments.erase(arguments.begin() + 1);
    if (!host::parseOptions(static_cast<int>(arguments.size() - 1), arguments.data(), options, error)) {
        std::fprintf(stderr, "quorvista: %s\n", error.c_str());
        return 2;
    }
    if (!options.pngPath.empty()) {
        std::fprintf(stderr, "quorvista: --png is the Linux program's\n");
        return 2;
    }
    host::Pc& machine = host::pc();
    if ((options.demo || demoCatalogue) && !web::prepareDemo(options, error)) {
        std::fprintf(stderr, "quorvista: %s\n", error.c_str());
        return 1;
    }
    if (!web::configureDrives(machine, options, error)) {
        std::fprintf(stderr, "quorvista: %s\n", error.c_str());
        return 2;
    }
    if (options.check) return host::checkCollection(machine, options, stdout, stderr);
    if (host::chosenUi(options) == host::Ui::headless)
        machine.frontEnd = std::make_unique<host::HeadlessFrontEnd>(machine.vga, options.keys, options.dumpPath);
    else
        machine.frontEnd = std::make_unique<web::PageFrontEnd>(machine.vga);
    startSystem();
}
