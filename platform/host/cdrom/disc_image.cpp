#include "platform/host/cdrom/disc_image.h"

#include <cdio/bytesex.h>
#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

#include "platform/host/cdrom/cue_sheet.h"
#include "platform/host/cdrom/iso_folder.h"
#include "platform/host/text/ascii_case.h"
#include "platform/host/text/regular_file.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t sectorBytes = ISO_BLOCKSIZE;
constexpr uint32_t rawSectorBytes = 2352;
constexpr uint32_t firstDescriptor = 16;
// Volume descriptors looked at before giving up on finding their terminator.
constexpr uint32_t descriptorLimit = 32;
// The sync pattern and header of a raw MODE1 sector, before its user data.
constexpr uint32_t rawHeaderBytes = 16;

// The library's warnings would land on the screen of the system; a failure is reported by
// the result of each call instead.
void quietLog(cdio_log_level_t, const char*) {}

// The handler is global to the library, so both ways of opening an image set it before their first
// library call.
void silenceLibrary() { cdio_log_set_handler(quietLog); }

// Rounds up without adding to bytes first, which could wrap near 4 GiB: 2049 bytes give 1 + 1 = 2
// sectors, and 0 bytes give 0.
uint32_t sectorsOf(uint32_t bytes) { return bytes / sectorBytes + (bytes % sectorBytes != 0); }

// What a file holds where a volume's first descriptor would be: in plain 2048-byte sectors,
// in raw sectors (after their 16-byte header), or neither; a Nero image is told by the
// footer that ends it. A file that is not a regular one (a pipe, a device) is not opened,
// as reading it could wait for ever.
enum class Layout { unreadable, none, plain, raw, nero };

Layout layoutOf(const fs::path& file, uint64_t& bytes) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return Layout::unreadable;
    struct stat status = {};
    Layout layout = Layout::unreadable;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes = static_cast<uint64_t>(status.st_size);
        char id[5];
        const auto volumeAt = [&](off_t offset) {
            return pread(descriptor, id, sizeof id, offset) == static_cast<ssize_t>(sizeof id) &&
                   std::memcmp(id, ISO_STANDARD_ID, sizeof id) == 0;
        };
        const auto footerAt = [&](off_t fromEnd, const char* mark) {
            return status.st_size >= fromEnd && pread(descriptor, id, 4, status.st_size - fromEnd) == 4 &&
                   std::memcmp(id, mark, 4) == 0;
        };
        layout = volumeAt(firstDescriptor * sectorBytes + 1)                       ? Layout::plain
                 : volumeAt(firstDescriptor * rawSectorBytes + rawHeaderBytes + 1) ? Layout::raw
                 : footerAt(12, "NER5") || footerAt(8, "NERO")                     ? Layout::nero
                                                                                   : Layout::none;
    }
    ::close(descriptor);
    return layout;
}

// Joliet marks its descriptor with one of three escape sequences (its levels 1 to 3).
bool isJoliet(const uint8_t* descriptor) {
    // Byte 88 is where a supplementary descriptor keeps its escape sequences. Without this test, a
    // supplementary descriptor for another character set would be taken for Joliet.
    const uint8_t* escape = descriptor + 88;
    return escape[0] == '%' && escape[1] == '/' && (escape[2] == '@' || escape[2] == 'C' || escape[2] == 'E');
}

// An image file, read in place: each sector's user data lies at a fixed place in its frame
// (the library's stream reads far ahead of the sector at every seek).
class IsoFileImage : public DiscImage {
public:
    ~IsoFileImage() override {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    static std::unique_ptr<DiscImage> open(const fs::path& file, uint32_t frameBytes, std::string& error) {
        std::unique_ptr<IsoFileImage> image(new IsoFileImage());
        image->descriptor_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat status = {};
        if (image->descriptor_ < 0 || fstat(image->descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
            error = "cannot read " + file.string();
            return nullptr;
        }
        image->frameBytes_ = frameBytes;
        // A raw frame holds its sync and header before the data.
        image->dataOffset_ = frameBytes == sectorBytes ? 0 : rawHeaderBytes;
        image->sectorCount_ = static_cast<uint32_t>(static_cast<uint64_t>(status.st_size) / frameBytes);
        if (!image->start(error)) {
            error += ": " + file.string();
            return nullptr;
        }
        return image;
    }

private:
    int descriptor_ = -1;
    uint32_t frameBytes_ = sectorBytes;
    uint32_t dataOffset_ = 0;

    bool readSector(uint32_t sector, uint8_t* buffer) override {
        const off_t at = static_cast<off_t>(sector) * frameBytes_ + dataOffset_;
        return pread(descriptor_, buffer, sectorBytes, at) == static_cast<ssize_t>(sectorBytes);
    }
};

class DeviceImage : public DiscImage {
public:
    ~DeviceImage() override {
        if (cdio_ != nullptr) cdio_destroy(cdio_);
    }

    static std::unique_ptr<DiscImage> open(const std::string& device, driver_id_t driver, std::string& error) {
        std::unique_ptr<DeviceImage> image(new DeviceImage());
        image->cdio_ = cdio_open(device.c_str(), driver);
        if (image->cdio_ == nullptr) {
            error = "cannot read the disc in " + device;
            return nullptr;
        }
        // The lead-out's sector: the first past the disc's.
        const lsn_t end = cdio_get_disc_last_lsn(image->cdio_);
        image->sectorCount_ = end > 0 ? static_cast<uint32_t>(end) : 0;
        if (!image->start(error)) {
            error += ": " + device;
            return nullptr;
        }
        return image;
    }

private:
    CdIo_t* cdio_ = nullptr;

    bool readSector(uint32_t sector, uint8_t* buffer) override {
        return cdio_read_data_sectors(cdio_, buffer, static_cast<lsn_t>(sector), sectorBytes, 1) == DRIVER_OP_SUCCESS;
    }
};

}  // namespace

bool DiscImage::rootsInside(std::string& error) {
    uint8_t descriptor[sectorBytes];
    bool primary = false;
    for (uint32_t sector = firstDescriptor; sector < firstDescriptor + descriptorLimit; ++sector) {
        if (!readSector(sector, descriptor) || std::memcmp(descriptor + 1, ISO_STANDARD_ID, 5) != 0) break;
        const uint8_t type = descriptor[0];
        if (type == ISO_VD_END) break;
        if (type != ISO_VD_PRIMARY && type != ISO_VD_SUPPLEMENTARY) continue;
        // Both descriptors keep the root's record at the same place.
        const iso9660_dir_t* record = &reinterpret_cast<const iso9660_pvd_t*>(descriptor)->root_directory_record;
        DiscEntry root;
        root.folder = true;
        root.sector = from_733(record->extent);
        root.size = from_733(record->size);
        if (!extentInside(root.sector, root.size)) {
            error = "a folder record points past the end of the image";
            return false;
        }
        if (root.size > folderByteLimit) {
            error = "a folder record claims " + std::to_string(root.size) + " bytes, more than a folder holds";
            return false;
        }
        if (type == ISO_VD_PRIMARY && !primary) primaryRoot_ = root;
        if (type == ISO_VD_SUPPLEMENTARY && isJoliet(descriptor) && jolietRoot_.size == 0) jolietRoot_ = root;
        primary = primary || type == ISO_VD_PRIMARY;
    }
    if (!primary) error = "not an ISO 9660 volume";
    return primary;
}

bool DiscImage::start(std::string& error) {
    if (!rootsInside(error)) return false;
    // Rock Ridge marks itself in the root's own record of the primary tree.
    rockRidge_ = folderHasRockRidge([this](uint32_t sector, uint8_t* data) { return readSector(sector, data); },
                                    primaryRoot_.sector);
    primaryNames_ = !rockRidge_ && jolietRoot_.size == 0;
    return true;
}

bool DiscImage::extentInside(uint32_t sector, uint32_t size) const {
    // The order matters: the first test keeps the subtraction from wrapping, and subtracting
    // avoids a sum that could. With 100 sectors, an extent at 99 of 4096 bytes needs 2 but has 1
    // left and is refused; an empty one at 100 passes.
    return sector <= sectorCount_ && sectorsOf(size) <= sectorCount_ - sector;
}

bool DiscImage::readFolder(const DiscEntry& folder, FolderNames names, std::vector<DiscEntry>& entries) {
    if (!extentInside(folder.sector, folder.size) || folder.size > folderByteLimit) return false;
    return readIsoFolder([this](uint32_t sector, uint8_t* data) { return readSector(sector, data); }, folder.sector,
                         folder.size, names, entries);
}

FolderNames DiscImage::shownNames() const {
    return rockRidge_ ? FolderNames::rockRidge : primaryNames_ ? FolderNames::primary : FolderNames::joliet;
}

namespace {

bool byUpperName(const DiscEntry& entry, const std::string& upperName) { return entry.upperName < upperName; }

// What a listing takes in memory, near enough.
size_t bytesOf(const std::vector<DiscEntry>& entries) {
    size_t bytes = sizeof entries + entries.capacity() * sizeof(DiscEntry);
    for (const DiscEntry& entry : entries) bytes += entry.name.capacity() + entry.upperName.capacity();
    return bytes;
}

}  // namespace

const DiscEntry* DiscImage::find(const std::vector<DiscEntry>& listing, const std::string& upperName) {
    const auto found = std::lower_bound(listing.begin(), listing.end(), upperName, byUpperName);
    return found != listing.end() && found->upperName == upperName ? &*found : nullptr;
}

std::shared_ptr<const std::vector<DiscEntry>> DiscImage::list(const std::vector<DiscEntry>& folderPath) {
    const DiscEntry& folder = !folderPath.empty()                   ? folderPath.back()
                              : shownNames() == FolderNames::joliet ? jolietRoot_
                                                                    : primaryRoot_;
    const auto known = listings_.find({folder.sector, folder.size});
    if (known != listings_.end()) {
        known->second.lastUse = ++uses_;
        return known->second.entries;
    }
    auto entries = std::make_shared<std::vector<DiscEntry>>();
    if (!readFolder(folder, shownNames(), *entries)) return nullptr;
    for (DiscEntry& entry : *entries) entry.upperName = upperAscii(entry.name);
    std::sort(entries->begin(), entries->end(), [](const DiscEntry& a, const DiscEntry& b) {
        return a.upperName != b.upperName ? a.upperName < b.upperName : a.name < b.name;
    });
    entries->shrink_to_fit();
    keepListing(folder, entries);
    return entries;
}

void DiscImage::keepListing(const DiscEntry& folder, const std::shared_ptr<const std::vector<DiscEntry>>& listing) {
    // Besides its entries, a kept listing takes the map's node (three links and a colour
    // beside the key and value), the block it shares (its two counts and a table pointer),
    // and the allocator's word before each: most of what many small listings take.
    constexpr size_t aroundEntries = sizeof(decltype(listings_)::value_type) + 4 * sizeof(void*) + 2 * sizeof(int) +
                                     sizeof(void*) + 2 * sizeof(void*);
    const size_t bytes = bytesOf(*listing) + aroundEntries;
    if (bytes > listingLimit_) return;
    // The listing used longest ago goes first; a walk down a path uses its folders again soon.
    while (!listings_.empty() && listingBytes_ + bytes > listingLimit_) {
        auto oldest = listings_.begin();
        for (auto kept = listings_.begin(); kept != listings_.end(); ++kept)
            if (kept->second.lastUse < oldest->second.lastUse) oldest = kept;
        listingBytes_ -= oldest->second.bytes;
        listings_.erase(oldest);
    }
    listings_[{folder.sector, folder.size}] = {listing, bytes, ++uses_};
    listingBytes_ += bytes;
}

size_t DiscImage::namesUnlikePlainNames(std::vector<std::string>& examples, size_t wanted) {
    examples.clear();
    if (primaryNames_) return 0;
    struct Pair {
        DiscEntry shown, plain;
        std::string path;
    };
    std::vector<Pair> pending = {{shownNames() == FolderNames::joliet ? jolietRoot_ : primaryRoot_, primaryRoot_, ""}};
    // A folder is walked once, however many records lead to it.
    std::set<uint32_t> seen = {pending.front().shown.sector};
    size_t count = 0;
    std::vector<DiscEntry> shown, plain;
    std::unordered_map<std::string, const DiscEntry*> plainByUpperName;
    while (!pending.empty()) {
        const Pair pair = pending.back();
        pending.pop_back();
        if (!readFolder(pair.shown, shownNames(), shown) || !readFolder(pair.plain, FolderNames::primary, plain))
            continue;
        plainByUpperName.clear();
        plainByUpperName.reserve(plain.size());
        for (const DiscEntry& entry : plain) plainByUpperName.emplace(upperAscii(entry.name), &entry);
        for (const DiscEntry& entry : shown) {
            const auto match = plainByUpperName.find(upperAscii(entry.name));
            if (match == plainByUpperName.end()) {
                if (++count <= wanted)
                    examples.push_back(pair.path.empty() ? entry.name : pair.path + "/" + entry.name);
            } else if (entry.folder && match->second->folder && seen.insert(entry.sector).second) {
                pending.push_back(
                    {entry, *match->second, pair.path.empty() ? entry.name : pair.path + "/" + entry.name});
            }
        }
    }
    return count;
}

bool DiscImage::read(const DiscEntry& file, uint64_t offset, uint8_t* buffer, size_t count, size_t& got) {
    got = 0;
    if (!extentInside(file.sector, file.size)) return false;
    uint8_t sector[sectorBytes];
    while (got < count && offset < file.size) {
        const uint32_t index = static_cast<uint32_t>(offset / sectorBytes);
        const uint32_t within = static_cast<uint32_t>(offset % sectorBytes);
        if (!readSector(file.sector + index, sector)) return false;
        size_t piece = sectorBytes - within;
        if (piece > count - got) piece = count - got;
        if (piece > file.size - offset) piece = static_cast<size_t>(file.size - offset);
        std::memcpy(buffer + got, sector + within, piece);
        got += piece;
        offset += piece;
    }
    return true;
}

std::unique_ptr<DiscImage> DiscImage::openFile(const fs::path& file, std::string& error) {
    silenceLibrary();
    uint64_t bytes = 0;
    const Layout layout = layoutOf(file, bytes);
    if (layout == Layout::unreadable) {
        error = "cannot read " + file.string();
        return nullptr;
    }
    if (layout == Layout::nero) {
        // libcdio's Nero driver is not relied on: it is not proven on images people have.
        error = "a Nero NRG image, which is not read (make an ISO image of it with nrg2iso): " + file.string();
        return nullptr;
    }
    if (layout != Layout::none)
        return IsoFileImage::open(file, layout == Layout::plain ? sectorBytes : rawSectorBytes, error);

    // A cue sheet is a few lines of text; anything large is not one.
    constexpr uint64_t cueSheetLimit = 64 * 1024;
    std::string text, unread;
    if (bytes > cueSheetLimit || !readRegularFile(file, cueSheetLimit, text, unread)) text.clear();
    if (isCdrdaoToc(text)) {
        // libcdio (2.1) reads a TOC's raw sectors right, but misreads its MODE1 (2048-byte)
        // ones and looks for a relative file name in the current folder, not the TOC's.
        const std::string mode = firstTocTrackMode(text);
        if (mode != "MODE1_RAW" || !tocNamesOnlyAbsoluteFiles(text)) {
            error =
                "a cdrdao TOC file, which is read only when its first track is MODE1_RAW and its files are "
                "named from the root (make a cue sheet of it with toc2cue): " +
                file.string();
            return nullptr;
        }
        // The library would open a FIFO or a device named there and wait on it for good.
        for (const std::string& named : tocFiles(text)) {
            uint64_t ignored = 0;
            if (layoutOf(named, ignored) == Layout::unreadable) {
                error = "the cdrdao TOC file " + file.string() + " names a file that cannot be read: " + named;
                return nullptr;
            }
        }
        return DeviceImage::open(file.string(), DRIVER_CDRDAO, error);
    }
    DataTrack track;
    if (text.empty()) error = "not a disc image or cue sheet";
    if (text.empty() || !readCueSheet(text, file.parent_path(), track, error)) {
        error += ": " + file.string();
        return nullptr;
    }
    fs::path trackFile;
    std::string note;
    if (!findTrackFile(track, file.parent_path(), trackFile, note)) trackFile = track.file;
    const Layout trackLayout = layoutOf(trackFile, bytes);
    if (trackLayout == Layout::unreadable) {
        error = "the cue sheet " + file.string() + " names a file that cannot be read: " + trackFile.string();
        return nullptr;
    }
    // Rippers write MODE1/2048 over raw frames, and the other way round: the file tells.
    const uint32_t frameBytes = trackLayout == Layout::plain ? sectorBytes : rawSectorBytes;
    if (trackLayout != Layout::plain && trackLayout != Layout::raw) {
        error = "no ISO 9660 volume in the data track of " + file.string() + " (" + trackFile.string() +
                ", neither in 2048-byte sectors nor in raw 2352-byte ones)";
        return nullptr;
    }
    if (frameBytes != track.sectorSize)
        note += (note.empty() ? "" : "; ") + std::string("the cue sheet says MODE1/") +
                std::to_string(track.sectorSize) + ", but " + trackFile.filename().string() + " holds " +
                (frameBytes == sectorBytes ? "2048-byte sectors (MODE1/2048)" : "raw 2352-byte sectors (MODE1/2352)") +
                ": read as such";
    std::unique_ptr<DiscImage> image = IsoFileImage::open(trackFile, frameBytes, error);
    if (image) image->readingNote_ = note;
    return image;
}

std::unique_ptr<DiscImage> DiscImage::openDevice(const std::string& device, std::string& error, bool cueSheetDriver) {
    silenceLibrary();
    // With cueSheetDriver set, device is the path of a cue sheet that the library reads itself;
    // otherwise it names a real drive.
    return DeviceImage::open(device, cueSheetDriver ? DRIVER_BINCUE : DRIVER_DEVICE, error);
}

}  // namespace host
