/*
 * Runs genisoimage on a folder and reshapes the ISO it writes into the form a test asks for.
 * makeImage picks the options and, for the cue sheet kinds, either renames the ISO to .bin or has
 * writeRawCueSheet wrap its sectors. pointFoldersAt works on a finished ISO: it finds the folders
 * through host::DiscImage, then patches their records in the file's bytes. A failed tool run or
 * lookup is thrown as std::runtime_error.
 */
#include "tests/support/disc_images.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/host/cdrom/disc_image.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Two decimal digits in one byte, 59 as 0x59; the value must stay below 100.
uint8_t bcd(unsigned value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

// A 32-bit value in both byte orders, as folder records keep their extent and size.
void writeBothOrders(std::string& bytes, size_t at, uint32_t value) {
    // Least significant byte first going up from at, and mirrored going down from at + 7: 0x0800
    // becomes 00 08 00 00 00 00 08 00.
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
        bytes[at + 7 - i] = static_cast<char>(value >> (8 * i));
    }
}

}  // namespace

void writeRawCueSheet(const fs::path& iso, const fs::path& bin, const fs::path& cue, unsigned audioSectors) {
    std::ifstream in(iso, std::ios::binary);
    std::ofstream out(bin, std::ios::binary);
    std::vector<char> data(2048);
    unsigned sector = 0;
    // A read of fewer than 2048 bytes ends the loop and is not written, so the ISO has to be whole
    // sectors. Afterwards sector is the number of data sectors.
    for (; in.read(data.data(), 2048); ++sector) {
        // Sector 5000 gets address 5150, minute 01, second 08, frame 50 in the header.
        const unsigned address = sector + 150;  // the first two seconds are the lead-in's
        // clang-format off
        const uint8_t header[16] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                                    bcd(address / 4500), bcd(address / 75 % 60), bcd(address % 75), 1};
        // clang-format on
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(data.data(), 2048);
        out.write(std::string(288, '\0').data(), 288);
    }
    for (unsigned audio = 0; audio < audioSectors; ++audio) out.write(std::string(2352, '\x55').data(), 2352);
    std::ofstream sheet(cue);
    sheet << "FILE \"" << bin.filename().string() << "\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n";
    if (audioSectors > 0) {
        char start[16];
        // Times in the sheet count from the start of the .bin, so the 150 is not added: after 400
        // data sectors the audio starts at 00:05:25.
        std::snprintf(start, sizeof start, "%02u:%02u:%02u", sector / 4500, sector / 75 % 60, sector % 75);
        sheet << "  TRACK 02 AUDIO\r\n    INDEX 01 " << start << "\r\n";
    }
}

fs::path makeImage(const fs::path& source, const fs::path& target, ImageKind kind, bool trimmed) {
    std::vector<std::string> arguments = {"genisoimage", "-quiet", "-o", target.string()};
    if (trimmed) arguments.push_back("-no-pad");
    switch (kind) {
        case ImageKind::primaryNames: arguments.push_back("-relaxed-filenames"); break;
        case ImageKind::writersPrimaryNames: break;
        case ImageKind::level4: arguments.insert(arguments.end(), {"-iso-level", "4"}); break;
        case ImageKind::joliet: arguments.insert(arguments.end(), {"-J", "-joliet-long"}); break;
        case ImageKind::rockRidge:
        case ImageKind::rawCueSheet:
        case ImageKind::cueSheet2048:
        case ImageKind::mixedModeCueSheet: arguments.insert(arguments.end(), {"-R", "-J"}); break;
    }
    arguments.push_back(source.string());
    if (runProgram({arguments, {}, "/dev/null", "/dev/null"}) != 0)
        throw std::runtime_error("could not make a disc image with " + arguments[0]);
    // For the cue sheet kinds the target's own extension must be neither of these two, or the ISO
    // and its products would share a path.
    fs::path bin = target, cue = target;
    bin.replace_extension(".bin");
    cue.replace_extension(".cue");
    switch (kind) {
        case ImageKind::rawCueSheet: writeRawCueSheet(target, bin, cue); break;
        case ImageKind::mixedModeCueSheet: writeRawCueSheet(target, bin, cue, 300); break;
        case ImageKind::cueSheet2048:
            fs::rename(target, bin);
            std::ofstream(cue) << "FILE \"" << bin.filename().string() << "\" BINARY\n TRACK 01 MODE1/2048\n"
                               << " INDEX 01 00:00:00\n";
            return cue;
        default: return target;
    }
    // Just the two raw kinds get here, with their sectors already copied into the .bin.
    fs::remove(target);
    return cue;
}

int pointFoldersAt(const fs::path& iso, const std::string& parentPath, const std::string& prefix,
                   const std::string& target) {
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(iso, error);
    if (!image) throw std::runtime_error(error);
    std::vector<host::DiscEntry> path;
    // Looks in the folder that path leads to at the time of the call, and returns a copy because
    // the listing ends with the call.
    const auto entryNamed = [&](const std::string& name) {
        const auto listing = image->list(path);
        const host::DiscEntry* found = listing ? host::DiscImage::find(*listing, name) : nullptr;
        if (found == nullptr) throw std::runtime_error("no " + name + " in " + iso.string());
        return *found;
    };
    // "MODULES/A" is taken as "MODULES", then "A" looked up inside it. At least one name is
    // needed, as path.back() is used below.
    for (size_t from = 0; from < parentPath.size();) {
        const size_t end = std::min(parentPath.find('/', from), parentPath.size());
        path.push_back(entryNamed(parentPath.substr(from, end - from)));
        from = end + 1;
    }
    const host::DiscEntry targetFolder = entryNamed(target);
    const host::DiscEntry& parent = path.back();
    std::string bytes = contentOf(iso);
    int changed = 0;
    // Records do not cross sectors: a zero length byte ends a sector's records, and the search
    // goes on at the next sector.
    for (size_t sector = parent.sector; (sector - parent.sector) * 2048 < parent.size; ++sector)
        for (size_t at = sector * 2048; at < (sector + 1) * 2048 && bytes[at] != 0;
             at += static_cast<uint8_t>(bytes[at])) {
            // In a record, byte 25 holds the flags (2 marks a folder), byte 32 the name's length,
            // and the name starts at 33. An empty prefix would also match the folder's entries for
            // itself and its parent.
            const size_t nameLength = static_cast<uint8_t>(bytes[at + 32]);
            if ((bytes[at + 25] & 2) == 0 || nameLength < prefix.size() ||
                bytes.compare(at + 33, prefix.size(), prefix) != 0)
                continue;
            writeBothOrders(bytes, at + 2, targetFolder.sector);
            writeBothOrders(bytes, at + 10, targetFolder.size);
            ++changed;
        }
    std::ofstream(iso, std::ios::binary | std::ios::trunc) << bytes;
    return changed;
}

}  // namespace testing_support
