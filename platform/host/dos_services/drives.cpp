#include "platform/host/dos_services/drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <system_error>

#include "platform/host/text/ascii_case.h"
#include "platform/platform.h"
#include "terminal/cp437_text.h"

namespace host {

namespace fs = std::filesystem;
namespace dosError = platform::dosError;

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A name DOS could hold: no control characters, wildcards or drive marks.
bool validComponent(const std::string& name) {
    for (unsigned char c : name) {
        if (c < 0x20) return false;
        switch (c) {
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|': return false;
            default: break;
        }
    }
    return true;
}

std::vector<std::string> splitComponents(const std::string& path, size_t from) {
    std::vector<std::string> parts;
    while (from < path.size()) {
        const size_t end = std::min(path.find_first_of("\\/", from), path.size());
        if (end > from) parts.emplace_back(path, from, end - from);
        from = end + 1;
    }
    return parts;
}

// What lstat says of an entry: missing, a symbolic link, a folder or anything else.
enum class EntryKind { missing, link, folder, other };

EntryKind entryKind(const std::string& path, struct stat& status) {
    if (lstat(path.c_str(), &status) != 0) return EntryKind::missing;
    return S_ISLNK(status.st_mode) ? EntryKind::link : S_ISDIR(status.st_mode) ? EntryKind::folder : EntryKind::other;
}

// The same rule for a folder of the host and a folder of an image: a name matches without
// regard to case; the first by name wins when several do.
bool betterMatch(const std::string& name, const std::string& wanted, const std::string& best) {
    return upperAscii(name) == wanted && (best.empty() || name < best);
}

// The entry of the folder whose name matches without regard to case; the first by name
// when several do. Names that match differ only in the case of their letters, so the name
// in capitals, when it is there, comes first and needs no listing; that is also how a
// folder that may be searched but not listed (mode 311) is read, and there the name as
// written and in small letters are asked for too (wanted is the name in capitals, as
// upperAscii gives it). kind and status tell what the entry found is. Host paths are plain
// strings here: a lookup is a few of these, and one is made at every file the system opens.
bool findEntry(const std::string& folder, const std::string& dosName, const std::string& wanted, std::string& found,
               EntryKind& kind, struct stat& status) {
    const std::string inFolder = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
    found = inFolder + wanted;
    kind = entryKind(found, status);
    if (kind != EntryKind::missing) return true;
    const std::string asWritten = utf8OfCp437(dosName);
    std::string best;
    // Read with readdir: a directory_iterator cost several times the listing itself.
    DIR* stream = opendir(folder.c_str());
    if (stream == nullptr) {
        for (const std::string& name : {asWritten, lowerAscii(asWritten)})
            if (entryKind(inFolder + name, status) != EntryKind::missing && betterMatch(name, wanted, best))
                best = name;
    }
    while (stream != nullptr) {
        const dirent* entry = readdir(stream);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && betterMatch(name, wanted, best)) best = name;
    }
    if (stream != nullptr) closedir(stream);
    if (best.empty()) return false;
    found = inFolder + best;
    kind = entryKind(found, status);
    return kind != EntryKind::missing;
}

// The image keeps each name in capitals, and its listing in their order, then the names':
// the rule of betterMatch is met by a search of the listing.
const DiscEntry* findImageEntry(const std::vector<DiscEntry>& entries, const std::string& dosName) {
    return DiscImage::find(entries, upperAscii(utf8OfCp437(dosName)));
}

// The names in capitals of the regular files in a host folder, where the first by name of
// those that match is that file, as findEntry takes it; false when the folder cannot be
// listed. A link is followed and checked by a lookup of its own.
bool listRegularFiles(const std::string& folder, std::set<std::string>& upperNames) {
    DIR* stream = opendir(folder.c_str());
    if (stream == nullptr) return false;
    struct Entry {
        std::string name;
        unsigned char type;  // d_type
    };
    std::map<std::string, Entry> firstByName;  // by the name in capitals
    errno = 0;
    while (const dirent* entry = readdir(stream)) {
        const std::string name = entry->d_name;
        const auto [place, added] = firstByName.try_emplace(upperAscii(name), Entry{name, entry->d_type});
        if (!added && name < place->second.name) place->second = {name, entry->d_type};
    }
    const bool complete = errno == 0;
    closedir(stream);
    if (!complete) return false;
    upperNames.clear();
    for (const auto& [upperName, entry] : firstByName)
        if (entry.type == DT_REG) upperNames.insert(upperNames.end(), upperName);
    return true;
}

// A path as the drive's root sees it: a relative one is taken from the current directory.
std::string pathFromRoot(const std::vector<std::string>& current, const std::string& path) {
    if (!path.empty() && isSeparator(path[0])) return path;
    std::string full;
    for (const std::string& name : current) full += "\\" + name;
    return full + "\\" + path;
}

// True when the existing path, links followed, lies inside the root. Only asked for a path
// with a link below the root: one without any lies inside it as it stands.
bool insideRoot(const fs::path& root, const fs::path& path) {
    std::error_code error;
    const fs::path realRoot = fs::canonical(root, error);
    if (error) return false;
    const fs::path real = fs::canonical(path, error);
    if (error) return false;
    auto rootEnd = realRoot.end();
    return std::mismatch(realRoot.begin(), rootEnd, real.begin(), real.end()).first == rootEnd;
}

}  // namespace

void Drives::map(unsigned drive, std::shared_ptr<DriveBackend> backend) {
    drives_[drive].backend = std::move(backend);
    drives_[drive].current.clear();
    drives_[drive].mediaGeneration = drives_[drive].backend->mediaGeneration();
}

bool Drives::mapped(unsigned drive) const { return drive < 26 && drives_[drive].backend != nullptr; }

DriveBackend* Drives::backend(unsigned drive) const { return mapped(drive) ? drives_[drive].backend.get() : nullptr; }

Drives::Drive* Drives::driveOf(const std::string& dosPath, unsigned& drive, size_t& rest) {
    drive = currentDrive_;
    rest = 0;
    if (dosPath.size() >= 2 && dosPath[1] == ':') {
        const char letter = dosPath[0];
        if (letter >= 'a' && letter <= 'z')
            drive = static_cast<unsigned>(letter - 'a');
        else if (letter >= 'A' && letter <= 'Z')
            drive = static_cast<unsigned>(letter - 'A');
        else
            return nullptr;
        rest = 2;
    }
    return mapped(drive) ? &drives_[drive] : nullptr;
}

// A CD-ROM drive starts again at its root when another disc comes in.
void Drives::forgetDirectoryOnMediaChange(Drive& drive) {
    const unsigned generation = drive.backend->mediaGeneration();
    if (generation != drive.mediaGeneration) {
        drive.current.clear();
        drive.mediaGeneration = generation;
    }
}

uint16_t Drives::walk(Drive& drive, unsigned driveNumber, const std::string& path, size_t rest, PathWanted wanted,
                      ResolvedPath& resolved) {
    const bool wantDirectory = wanted == PathWanted::folder;
    const bool allowMissing = wanted == PathWanted::maybeMissing;
    if (!drive.backend->ready()) return dosError::driveNotReady;
    forgetDirectoryOnMediaChange(drive);

    std::vector<std::string> names;
    if (rest >= path.size() || !isSeparator(path[rest])) names = drive.current;
    const std::vector<std::string> parts = splitComponents(path, rest);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        const uint16_t notFound = last && !wantDirectory ? dosError::fileNotFound : dosError::pathNotFound;
        if (part == ".") continue;
        if (part == "..") {
            if (names.empty()) return dosError::pathNotFound;
            names.pop_back();
            continue;
        }
        if (!validComponent(part)) return notFound;
        names.push_back(part);
    }

    // A file is named by its last component; a path of none names no file.
    if (names.empty() && !wantDirectory) return dosError::fileNotFound;

    if (std::shared_ptr<DiscImage> image = drive.backend->image()) {
        const uint16_t code = walkImage(image, names, wantDirectory, resolved);
        if (code != dosError::none) return code;
        resolved.drive = driveNumber;
        resolved.components.clear();
        for (const std::string& name : names) resolved.components.push_back(upperAscii(name));
        return dosError::none;
    }

    const fs::path root = drive.backend->root();
    std::string host = root.string();
    if (drive.knownRoot != host) {
        drive.knownFolders.clear();
        drive.knownRoot = host;
    }
    // The folders this walk shares with the last one need no lookup while the deepest of
    // them is still the folder it was: no link put in place of one of them since.
    size_t matched = 0;
    std::vector<std::string> upperNames;
    upperNames.reserve(names.size());
    for (const std::string& name : names) upperNames.push_back(upperAscii(utf8OfCp437(name)));
    std::vector<KnownFolder>& known = drive.knownFolders;
    while (matched < known.size() && matched < upperNames.size() && known[matched].name == upperNames[matched])
        ++matched;
    struct stat status;
    if (matched > 0 && (stat(known[matched - 1].hostPath.c_str(), &status) != 0 ||
                        status.st_dev != known[matched - 1].device || status.st_ino != known[matched - 1].inode))
        matched = 0;
    known.resize(matched);
    if (matched > 0) host = known[matched - 1].hostPath;

    EntryKind kind = EntryKind::folder;
    bool linkMet = false;
    for (; matched < names.size(); ++matched) {
        std::string next;
        if (!findEntry(host, names[matched], upperNames[matched], next, kind, status)) break;
        linkMet = linkMet || kind == EntryKind::link;
        host = next;
        if (!linkMet && kind == EntryKind::folder)
            known.push_back({upperNames[matched], host, status.st_dev, status.st_ino});
    }
    // A link that leads out of the drive's folder is as good as missing.
    if (linkMet && !insideRoot(root, host)) return dosError::pathNotFound;
    if (matched < names.size()) {
        if (!allowMissing)
            return matched + 1 == names.size() && !wantDirectory ? dosError::fileNotFound : dosError::pathNotFound;
        for (size_t i = matched; i < names.size(); ++i) host = (fs::path(host) / utf8OfCp437(names[i])).string();
    }
    if (!allowMissing) {
        std::error_code error;
        // lstat has told a folder already, unless a link was met on the way.
        const bool isFolder = linkMet ? fs::is_directory(host, error) : kind == EntryKind::folder;
        if (wantDirectory && !isFolder) return dosError::pathNotFound;
        if (!wantDirectory && isFolder) return dosError::accessDenied;
    }

    resolved.drive = driveNumber;
    resolved.hostPath = host;
    // The last lstat was the last name's, unless a link was met or a name is missing.
    resolved.regularFile = !linkMet && matched == names.size() && kind == EntryKind::other && S_ISREG(status.st_mode);
    resolved.components.clear();
    for (const std::string& name : names) resolved.components.push_back(upperAscii(name));
    return dosError::none;
}

// The names looked up folder by folder in the image. A folder that cannot be read is a
// device failure, as on a damaged disc.
uint16_t Drives::walkImage(const std::shared_ptr<DiscImage>& image, const std::vector<std::string>& names,
                           bool wantDirectory, ResolvedPath& resolved) {
    std::vector<DiscEntry> folders;
    DiscEntry found;
    found.folder = true;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        const std::shared_ptr<const std::vector<DiscEntry>> entries = image->list(folders);
        if (entries == nullptr) return dosError::driveNotReady;
        const DiscEntry* entry = findImageEntry(*entries, names[i]);
        if (entry == nullptr) return last && !wantDirectory ? dosError::fileNotFound : dosError::pathNotFound;
        if (!last && !entry->folder) return dosError::pathNotFound;
        found = *entry;
        folders.push_back(found);
    }
    if (wantDirectory && !found.folder) return dosError::pathNotFound;
    if (!wantDirectory && found.folder) return dosError::accessDenied;
    resolved.hostPath.clear();
    resolved.image = image;
    resolved.imageEntry = found;
    return dosError::none;
}

uint16_t Drives::resolve(const std::string& dosPath, PathWanted wanted, ResolvedPath& resolved) {
    unsigned drive = 0;
    size_t rest = 0;
    Drive* target = driveOf(dosPath, drive, rest);
    if (target == nullptr) return dosError::invalidDrive;
    const uint16_t code = walk(*target, drive, dosPath, rest, wanted, resolved);
    if (wanted == PathWanted::file && code == dosError::none) target->backend->found();
    if (wanted == PathWanted::file && (code == dosError::fileNotFound || code == dosError::pathNotFound))
        target->backend->notFound(pathFromRoot(target->current, dosPath.substr(rest)));
    return code;
}

void Drives::resolveFiles(const std::string& dosFolder, const std::vector<std::string>& names,
                          std::vector<uint16_t>& codes) {
    codes.resize(names.size());
    unsigned drive = 0;
    size_t rest = 0;
    const Drive* target = driveOf(dosFolder, drive, rest);
    // An image's folders are in memory once read: there each name is looked up on its own.
    const bool onImage = target != nullptr && target->backend->image() != nullptr;
    ResolvedPath folder;
    std::set<std::string> files;
    const bool listed = !onImage && resolve(dosFolder, PathWanted::folder, folder) == dosError::none && !folder.image &&
                        listRegularFiles(folder.hostPath.string(), files);
    std::string path;
    ResolvedPath resolved;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const bool plainName =
            name != "." && name != ".." && validComponent(name) && name.find_first_of("\\/") == std::string::npos;
        if (listed && plainName && files.count(upperAscii(utf8OfCp437(name))) > 0) {
            codes[i] = dosError::none;
            continue;
        }
        path = dosFolder;
        // "D:" and "" name the current directory.
        if (!path.empty() && path.back() != ':' && !isSeparator(path.back())) path += '\\';
        path += name;
        codes[i] = resolve(path, PathWanted::file, resolved);
    }
}

bool Drives::hostPathOf(const std::string& dosPath, fs::path& hostPath) {
    unsigned drive = 0;
    size_t rest = 0;
    Drive* target = driveOf(dosPath, drive, rest);
    if (target == nullptr || rest == 0) return false;
    ResolvedPath resolved;
    if (walk(*target, drive, dosPath, rest, PathWanted::maybeMissing, resolved) != dosError::none || resolved.image)
        return false;
    hostPath = resolved.hostPath;
    return true;
}

std::string Drives::currentDirectory() {
    std::string text(1, static_cast<char>('A' + currentDrive_));
    text += ":\\";
    if (mapped(currentDrive_)) {
        Drive& drive = drives_[currentDrive_];
        if (drive.backend->ready()) forgetDirectoryOnMediaChange(drive);
        for (size_t i = 0; i < drive.current.size(); ++i) {
            if (i > 0) text += '\\';
            text += drive.current[i];
        }
    }
    return text;
}

uint16_t Drives::changeDirectory(const std::string& dosPath) {
    unsigned drive = 0;
    size_t rest = 0;
    Drive* target = driveOf(dosPath, drive, rest);
    if (target == nullptr) return dosError::invalidDrive;
    currentDrive_ = drive;
    ResolvedPath resolved;
    const uint16_t code = walk(*target, drive, dosPath, rest, PathWanted::folder, resolved);
    if (code != dosError::none) return code;
    target->current = resolved.components;
    return dosError::none;
}

fs::path Drives::currentHostFolder() {
    ResolvedPath resolved;
    if (resolve(currentDirectory(), PathWanted::folder, resolved) == dosError::none && !resolved.image)
        return resolved.hostPath;
    const DriveBackend* current = backend(currentDrive_);
    if (current != nullptr && current->ready() && !current->image()) return current->root();
    // An image has no folder of the host to stand in for it.
    return fs::current_path();
}

}  // namespace host
