#include "linux_program/demo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "linux_program/beside_this_program.h"
#include "linux_program/demo_collection/demo_collection.h"
#include "linux_program/demo_collection/safe_folder.h"
#include "linux_program/shell_word.h"
#include "terminal/cp437_text.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Beside the mark once every module has been written: later runs make no noise about it.
constexpr const char* completeMark = "complete";
// Line 3 of a configuration is never read by the system: a word for the user.
constexpr const char* configurationNote = "written by quorvista --demo; edit lines 1 and 2 to choose a player";

// The demo writes only into a folder that was new or empty when it first came, and marks it
// so: a folder of its own holding this mark.
constexpr const char* markFolder = ".quorvista-demo";
// The mark folder is made whole under this name, then renamed: a folder is ours or not.
constexpr const char* freshMarkFolder = ".quorvista-demo.new";
constexpr const char* markFile = "made-by";
constexpr const char* earlierCompleteMark = ".quorvista-demo-complete";
constexpr const char* markText =
    "This folder was made by quorvista --demo. It rewrites here only what is missing or still as it wrote it.\n";

bool claimFolder(const demo::SafeFolder& folder, demo::SafeFolder& mark, std::string& error) {
    const std::string refusal =
        folder.path().string() + " holds files that quorvista --demo did not make; give it a new or empty folder";
    if (folder.entry(markFolder) != demo::SafeFolder::Entry::missing) {
        std::string text;
        if (!folder.sub(markFolder, mark, error) || !mark.read(markFile, text) || text != markText) {
            error = refusal;
            return false;
        }
        return true;
    }
    // A claim of a new or empty folder that was ended before its mark was in place is begun
    // again: that is a folder holding only the fresh mark folder, with at most the mark in it.
    if (folder.entry(freshMarkFolder) != demo::SafeFolder::Entry::missing) {
        demo::SafeFolder fresh;
        bool onlyTheMark = folder.names().size() == 1 && folder.sub(freshMarkFolder, fresh, error);
        for (const std::string& name : onlyTheMark ? fresh.names() : std::vector<std::string>())
            onlyTheMark = onlyTheMark && (name == markFile || name == demo::SafeFolder::freshName(markFile));
        if (!onlyTheMark || !folder.removeFolder(freshMarkFolder)) {
            error = refusal;
            return false;
        }
    }
    // Earlier versions marked a demo they had finished with a file of this name and text.
    std::string earlierMark;
    const bool earlierDemo = folder.read(earlierCompleteMark, earlierMark) && earlierMark == "made\n";
    if (!earlierDemo && !folder.empty()) {
        error = refusal;
        return false;
    }
    demo::SafeFolder fresh;
    return folder.sub(freshMarkFolder, fresh, error) && fresh.create(markFile, markText, 0644, error) &&
           folder.rename(freshMarkFolder, markFolder, error) && folder.sub(markFolder, mark, error);
}

// VORLANDA.CFG and PLAYER.SH are written when missing and rewritten only while they are byte
// for byte what the demo wrote last (a copy is kept beside the mark): once the user has
// edited one, it is theirs.
bool writeOwnFile(const demo::SafeFolder& folder, const demo::SafeFolder& mark, const std::string& name,
                  const std::string& bytes, int mode, std::string& error) {
    const demo::SafeFolder::Entry entry = folder.entry(name);
    if (entry == demo::SafeFolder::Entry::other) return true;
    if (entry == demo::SafeFolder::Entry::file) {
        std::string current, written;
        if (!folder.read(name, current)) return true;
        if (current != bytes && (!mark.read(name, written) || current != written)) return true;
    }
    return folder.replace(name, bytes, mode, error) && mark.replace(name, bytes, 0644, error);
}

// The player runs from the program folder, as the system wants it: a small script there
// hands the arguments on, unchanged and unread, to the real program.
bool writeConfiguration(const demo::SafeFolder& folder, const demo::SafeFolder& mark, std::string& error) {
    // Our own module player, installed beside this program.
    std::string player;
    if (!besideThisProgram("quorvista-play", player, error)) return false;
    const std::string script = "#!/bin/sh\nexec " + shellWord(player) + " \"$@\"\n";
    const std::string configuration = "PLAYER.SH\r\n\r\n" + std::string(configurationNote) + "\r\n";
    return writeOwnFile(folder, mark, "PLAYER.SH", script, 0755, error) &&
           writeOwnFile(folder, mark, "VORLANDA.CFG", configuration, 0644, error);
}

}  // namespace

std::string defaultDemoFolder() {
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/quorvista/demo";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share/quorvista/demo";
}

bool prepareDemo(Options& options, std::string& error) {
    const fs::path path = options.demoFolder.empty() ? fs::path(defaultDemoFolder()) : fs::path(options.demoFolder);
    demo::SafeFolder folder, mark;
    if (!folder.open(path, error) || !claimFolder(folder, mark, error)) return false;
    const bool complete = mark.entry(completeMark) == demo::SafeFolder::Entry::file;
    if (!complete)
        std::fprintf(stderr, "Making the demo collection in %s\n", host::printableUtf8(path.string()).c_str());
    // The progress line is rewritten in place: only a terminal shows that as one line.
    const bool showProgress = !complete && isatty(STDERR_FILENO);
    const bool made = demo::writeCollection(
        folder, demo::standardSeed,
        [showProgress](int done, int total) {
            if (!showProgress) return;
            std::fprintf(stderr, "\r  %5d of %d modules", done, total);
            std::fflush(stderr);
        },
        error);
    if (showProgress) std::fprintf(stderr, "\n");
    // The mark that all is there goes last.
    if (!made || !writeConfiguration(folder, mark, error)) return false;
    if (!complete && !mark.replace(completeMark, "made\n", 0644, error)) return false;
    options.programFolder = path.string();
    return true;
}

DriveOption demoChanger(const std::string& folder) {
    DriveOption changer{'D', {}, ""};
    for (int disc = 1; disc <= 4; ++disc)
        changer.paths.push_back((fs::path(folder) / ("DISC" + std::to_string(disc))).string());
    return changer;
}

}  // namespace host
