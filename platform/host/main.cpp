// The host program: builds the PC from its options, then runs the system on it.
#include <cstdio>
#include <string>

#include "app/startup.h"
#include "platform/host/command_line.h"
#include "platform/host/demo.h"
#include "platform/host/pc.h"
#include "platform/host/setup.h"

#ifndef QUORVISTA_VERSION
#define QUORVISTA_VERSION "0.1"
#endif

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    // Status 2 stands for options that cannot be parsed or a PC that cannot be configured from
    // them; a failed demo gives 1.
    if (!host::parseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "quorvista: %s (see --help)\n", error.c_str());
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
    // Runs before configurePc() reads the options, and only when a demo was asked for.
    if (options.demo && !host::prepareDemo(options, error)) {
        std::fprintf(stderr, "quorvista: %s\n", error.c_str());
        return 1;
    }
    if (!host::configurePc(host::pc(), options, error)) {
        std::fprintf(stderr, "quorvista: %s\n", error.c_str());
        return 2;
    }
    // Reached only with a configured PC; should it return, main ends with status 0.
    startSystem();
}
