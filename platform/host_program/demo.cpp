/*
 * Gets a ready-made demo in place and rewrites the options so that the normal start-up runs it.
 * prepareDemo has the collection written if its completion mark is missing, then sees to the
 * configuration and player script on each run, and last sets the program folder and adds the disc
 * changer. It has to run after parseCommandLine, whose demoFolder it reads, and before
 * configurePc, which reads the fields it changes.
 */
#include "platform/host_program/demo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/host_program/demo_collection/demo_collection.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Written after the whole collection succeeded, so a run that was broken off leaves no mark and
// the next one makes the collection again.
constexpr const char* completeMark = ".quorvista-demo-complete";
// Line 3 of a configuration is never read by the system; it tells ours from the user's.
constexpr const char* ownConfigurationMark = "written by quorvista --demo; edit lines 1 and 2 to choose a player";

// Within single quotes the shell expands nothing, and only a quote itself needs care: it closes
// the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string quotedForShell(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Our own module player, installed beside this program.
std::string ourPlayer() {
    // The link names the running executable whatever the current directory is. If it cannot be
    // read, the path is empty and the result is the bare name quorvista-play, which the script's
    // exec looks up in PATH.
    std::error_code failure;
    const fs::path self = fs::read_symlink("/proc/self/exe", failure);
    return (self.parent_path() / "quorvista-play").string();
}

// The player runs from the program folder, as the system wants it: a small script there
// hands the arguments on, unchanged and unread, to the real program.
bool writeConfiguration(const fs::path& folder, std::string& error) {
    const fs::path configuration = folder / "VORLANDA.CFG";
    std::ifstream existing(configuration);
    std::string line, lastLine;
    int lines = 0;
    while (std::getline(existing, line)) {
        lastLine = line;
        ++lines;
    }
    // A missing or empty file has no lines and is written afresh. The mark is searched for, not
    // compared, because getline leaves the carriage return of the CR LF ending on the line.
    if (lines > 0 && lastLine.find(ownConfigurationMark) == std::string::npos) return true;  // the user's own

    const std::string program = ourPlayer();

    const fs::path script = folder / "PLAYER.SH";
    {
        std::ofstream out(script, std::ios::trunc);
        // exec replaces the shell, so the player's exit status is what the caller receives.
        out << "#!/bin/sh\nexec " << quotedForShell(program) << " \"$@\"\n";
        if (!out) {
            error = "cannot write " + script.string();
            return false;
        }
    }
    // A newly created stream file has no execute permission.
    chmod(script.c_str(), 0755);
    std::ofstream out(configuration, std::ios::binary | std::ios::trunc);
    out << "PLAYER.SH\r\n\r\n" << ownConfigurationMark << "\r\n";
    if (!out) {
        error = "cannot write " + configuration.string();
        return false;
    }
    return true;
}

}  // namespace

std::string defaultDemoFolder() {
    // An empty XDG_DATA_HOME counts as unset and falls through to HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/quorvista/demo";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share/quorvista/demo";
}

bool prepareDemo(Options& options, std::string& error) {
    const fs::path folder = options.demoFolder.empty() ? fs::path(defaultDemoFolder()) : fs::path(options.demoFolder);
    if (!fs::exists(folder / completeMark)) {
        std::fprintf(stderr, "Making the demo collection in %s\n", folder.c_str());
        const bool made = demo::writeCollection(folder, demo::standardSeed, [](int done, int total) {
            // The carriage return makes each count overwrite the last on one line; the newline
            // after the call ends it.
            std::fprintf(stderr, "\r  %5d of %d modules", done, total);
            std::fflush(stderr);
        }, error);
        std::fprintf(stderr, "\n");
        if (!made) return false;
        std::ofstream(folder / completeMark) << "made\n";
    }
    if (!writeConfiguration(folder, error)) return false;
    options.programFolder = folder.string();
    DriveOption changer{'D', {}};
    // Gives DISC1 to DISC4 in that order, all as one changer on D.
    for (int disc = 1; disc <= 4; ++disc) changer.paths.push_back((folder / ("DISC" + std::to_string(disc))).string());
    options.cdroms.push_back(changer);
    return true;
}

}  // namespace host
