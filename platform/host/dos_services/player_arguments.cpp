/*
 * Cuts the command tail into items and turns each into at most one player argument. Existing DOS
 * files become host paths or private copies, other drive paths go through hostPathOf, and what is
 * left passes as UTF-8 text.
 */
#include "platform/host/dos_services/player_arguments.h"

#include "platform/host/pc.h"
#include "terminal/cp437_text.h"

namespace host {

namespace {

// The size test comes first, so item[1] is never read past a one-character item; "D:" alone
// passes, "SONG.MOD" does not.
bool looksLikeDosPath(const std::string& item) {
    return item.size() >= 2 && item[1] == ':' &&
           ((item[0] >= 'A' && item[0] <= 'Z') || (item[0] >= 'a' && item[0] <= 'z'));
}

}  // namespace

std::vector<std::string> playerArguments(Pc& machine, const std::string& commandTail, std::string& failure,
                                         std::vector<std::string>* copiedFrom) {
    std::vector<std::string> arguments;
    std::string item;
    // Runs one step past the end, which acts as a closing blank and flushes the last item.
    for (size_t i = 0; i <= commandTail.size(); ++i) {
        if (i < commandTail.size() && commandTail[i] != ' ') {
            item += commandTail[i];
            continue;
        }
        if (item.empty()) continue;
        // A file that is there is walked to once: on a folder drive its host path, on an image
        // a private copy. A path to nothing yet may still name a place in a folder.
        const bool dosPath = looksLikeDosPath(item);
        std::filesystem::path hostPath;
        ResolvedPath resolved;
        if (!dosPath || machine.drives.resolve(item, PathWanted::file, resolved) != platform::dosError::none)
            arguments.push_back(dosPath && machine.drives.hostPathOf(item, hostPath) ? hostPath.string()
                                                                                     : utf8OfCp437(item));
        else if (!resolved.image)
            arguments.push_back(resolved.hostPath.string());
        else if (machine.playerCopies.copy(*resolved.image, resolved.imageEntry, hostPath)) {
            // A failed copy adds no argument, so later ones move up a place.
            arguments.push_back(hostPath.string());
            if (copiedFrom) {
                // Pads skipped arguments with empty strings: a first copy at argument 2 leaves
                // entry 0 empty. Arguments after the last copy get no entry, so check the size
                // before indexing.
                copiedFrom->resize(arguments.size());
                copiedFrom->back() = std::string(1, static_cast<char>('A' + resolved.drive)) + ":";
                for (const std::string& component : resolved.components) copiedFrom->back() += "\\" + component;
                copiedFrom->back() = utf8OfCp437(copiedFrom->back());
            }
        } else if (failure.empty())
            failure = machine.playerCopies.failure();
        item.clear();
    }
    return arguments;
}

}  // namespace host
