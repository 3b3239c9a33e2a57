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
// How far the library may look for the volume inside raw sectors (their 16-byte header).
constexpr uint16_t rawHeaderFuzz = 20;

// The library's warnings would land on the screen of the system; a failure is reported by
// the result of each call instead.
void quietLog(cdio_log_level_t, const char*) {}

void silenceLibrary() { cdio_log_set_handler(quietLog); }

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
        layout = volumeAt(firstDescriptor * sectorBytes + 1)       ? Layout::plain
                 : volumeAt(firstDescriptor * rawSectorBytes + 17) ? Layout::raw
                 : footerAt(12, "NER5") || footerAt(8, "NERO")     ? Layout::nero
                                                                   : Layout::none;
    }
    ::close(descriptor);
    return layout;
}

// Joliet marks its descriptor with one of three escape sequences (its levels 1 to 3).
bool isJoliet(const uint8_t* descriptor) {
    const uint8_t* escape = descriptor + 88;
    return escape[0] == '%' && escape[1] == '/' && (escape[2] == '@' || escape[2] == 'C' || escape[2] == 'E');
}

class IsoFileImage : public DiscImage {
public:
    ~IsoFileImage() override {
        if (iso_ != nullptr) iso9660_close(iso_);
    }

    static std::unique_ptr<DiscImage> open(const fs::path& file, uint32_t frameBytes, uint64_t fileBytes,
                                           std::string& error) {
        std::unique_ptr<IsoFileImage> image(new IsoFileImage());
        image->iso_ = frameBytes == sectorBytes
                          ? iso9660_open_ext(file.c_str(), ISO_EXTENSION_NONE)
                          : iso9660_open_fuzzy_ext(file.c_str(), ISO_EXTENSION_NONE, rawHeaderFuzz);
        if (image->iso_ == nullptr) {
            error = "not a readable ISO 9660 volume: " + file.string();
            return nullptr;
        }
        image->sectorCount_ = static_cast<uint32_t>(fileBytes / frameBytes);
        image->ownFolderReads_ = frameBytes != sectorBytes;
        if (!image->start(error)) {
            error += ": " + file.string();
            return nullptr;
        }
        return image;
    }

private:
    iso9660_t* iso_ = nullptr;

    bool readVolume(bool joliet) override {
        return iso9660_ifs_read_superblock(iso_, joliet ? ISO_EXTENSION_JOLIET : ISO_EXTENSION_NONE);
    }
    bool jolietInUse() override { return iso9660_ifs_get_joliet_level(iso_) > 0; }
    CdioList_t* readFolder(const std::string& path) override { return iso9660_ifs_readdir(iso_, path.c_str()); }
    bool readSectors(uint32_t sector, uint32_t count, uint8_t* buffer) override {
        return iso9660_iso_seek_read(iso_, buffer, sector, count) == static_cast<long>(count) * sectorBytes;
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
        const lsn_t last = cdio_get_disc_last_lsn(image->cdio_);
        image->sectorCount_ = last > 0 ? static_cast<uint32_t>(last) : 0;
        if (!image->start(error)) {
            error += ": " + device;
            return nullptr;
        }
        return image;
    }

private:
    CdIo_t* cdio_ = nullptr;

    bool readVolume(bool joliet) override {
        return iso9660_fs_read_superblock(cdio_, joliet ? ISO_EXTENSION_JOLIET : ISO_EXTENSION_NONE);
    }
    bool jolietInUse() override { return cdio_get_joliet_level(cdio_) > 0; }
    CdioList_t* readFolder(const std::string& path) override { return iso9660_fs_readdir(cdio_, path.c_str()); }
    bool readSectors(uint32_t sector, uint32_t count, uint8_t* buffer) override {
        return cdio_read_data_sectors(cdio_, buffer, static_cast<lsn_t>(sector), sectorBytes, count) ==
               DRIVER_OP_SUCCESS;
    }
};

}  // namespace

bool DiscImage::rootsInside(std::string& error) {
    uint8_t descriptor[sectorBytes];
    bool primary = false;
    for (uint32_t sector = firstDescriptor; sector < firstDescriptor + descriptorLimit; ++sector) {
        if (!readSectors(sector, 1, descriptor) || std::memcmp(descriptor + 1, ISO_STANDARD_ID, 5) != 0) break;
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
    if (!readVolume(false)) {
        error = "the volume cannot be read";
        return false;
    }
    if (ownFolderReads_) {
        rockRidge_ = folderHasRockRidge([this](uint32_t sector, uint8_t* data) { return readSectors(sector, 1, data); },
                                        primaryRoot_.sector);
        primaryNames_ = !rockRidge_ && jolietRoot_.size == 0;
        return true;
    }
    // Rock Ridge marks itself in the root's own entry of the primary tree.
    if (CdioList_t* root = readFolder("/")) {
        for (CdioListNode_t* node = _cdio_list_begin(root); node != nullptr; node = _cdio_list_node_next(node)) {
            const iso9660_stat_t* entry = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
            if (std::strcmp(entry->filename, ".") == 0) rockRidge_ = entry->rr.b3_rock == yep;
        }
        iso9660_filelist_free(root);
    } else {
        error = "the root folder cannot be read";
        return false;
    }
    if (rockRidge_) return true;
    if (readVolume(true) && jolietInUse()) return true;
    primaryNames_ = true;
    if (readVolume(false)) return true;
    error = "the volume cannot be read";
    return false;
}

bool DiscImage::extentInside(uint32_t sector, uint32_t size) const {
    return sector <= sectorCount_ && sectorsOf(size) <= sectorCount_ - sector;
}

bool DiscImage::readOwnFolder(const DiscEntry& folder, FolderNames names, std::vector<DiscEntry>& entries) {
    if (!extentInside(folder.sector, folder.size) || folder.size > folderByteLimit) return false;
    return readIsoFolder([this](uint32_t sector, uint8_t* data) { return readSectors(sector, 1, data); }, folder.sector,
                         folder.size, names, entries);
}

FolderNames DiscImage::shownNames() const {
    return rockRidge_ ? FolderNames::rockRidge : primaryNames_ ? FolderNames::primary : FolderNames::joliet;
}

const std::vector<DiscEntry>* DiscImage::list(const std::vector<DiscEntry>& folderPath) {
    std::string path = "/";
    for (const DiscEntry& folder : folderPath) {
        if (!extentInside(folder.sector, folder.size) || folder.size > folderByteLimit) return nullptr;
        path += folder.libraryName + "/";
    }
    const auto known = listings_.find(path);
    if (known != listings_.end()) return &known->second;
    std::vector<DiscEntry> entries;
    if (ownFolderReads_) {
        const DiscEntry& root = shownNames() == FolderNames::joliet ? jolietRoot_ : primaryRoot_;
        if (!readOwnFolder(folderPath.empty() ? root : folderPath.back(), shownNames(), entries)) return nullptr;
    } else if (!readLibraryFolder(path, entries)) {
        return nullptr;
    }
    for (DiscEntry& entry : entries) entry.upperName = upperAscii(entry.name);
    return &listings_.emplace(path, std::move(entries)).first->second;
}

bool DiscImage::readLibraryFolder(const std::string& path, std::vector<DiscEntry>& entries) {
    CdioList_t* listing = readFolder(path);
    if (listing == nullptr) return false;
    for (CdioListNode_t* node = _cdio_list_begin(listing); node != nullptr; node = _cdio_list_node_next(node)) {
        const iso9660_stat_t* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
        const std::string libraryName = stat->filename;
        // A link may lead anywhere; and the library could not find a name with "/" again.
        if (libraryName.empty() || libraryName == "." || libraryName == ".." ||
            libraryName.find('/') != std::string::npos || stat->rr.psz_symlink != nullptr)
            continue;
        DiscEntry entry;
        entry.libraryName = libraryName;
        entry.name = primaryNames_ ? trimmedPrimaryName(libraryName) : libraryName;
        entry.folder = stat->type == iso9660_stat_s::_STAT_DIR;
        entry.sector = static_cast<uint32_t>(stat->lsn);
        entry.size = stat->size;
        if (!entry.name.empty()) entries.push_back(entry);
    }
    iso9660_filelist_free(listing);
    return true;
}

size_t DiscImage::namesUnlikePlainNames(std::vector<std::string>& examples, size_t wanted) {
    examples.clear();
    if (primaryNames_) return 0;
    struct Pair {
        DiscEntry shown, plain;
        std::string path;
    };
    std::vector<Pair> pending = {{shownNames() == FolderNames::joliet ? jolietRoot_ : primaryRoot_, primaryRoot_, ""}};
    std::set<uint32_t> seen;  // a folder that holds itself is walked once
    size_t count = 0;
    std::vector<DiscEntry> shown, plain;
    while (!pending.empty()) {
        const Pair pair = pending.back();
        pending.pop_back();
        if (!seen.insert(pair.shown.sector).second || !readOwnFolder(pair.shown, shownNames(), shown) ||
            !readOwnFolder(pair.plain, FolderNames::primary, plain))
            continue;
        for (const DiscEntry& entry : shown) {
            const std::string path = pair.path.empty() ? entry.name : pair.path + "/" + entry.name;
            const std::string wantedName = upperAscii(entry.name);
            const auto match = std::find_if(plain.begin(), plain.end(), [&](const DiscEntry& candidate) {
                return upperAscii(candidate.name) == wantedName;
            });
            if (match == plain.end()) {
                if (++count <= wanted) examples.push_back(path);
            } else if (entry.folder && match->folder) {
                pending.push_back({entry, *match, path});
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
        if (!readSectors(file.sector + index, 1, sector)) return false;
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
        return IsoFileImage::open(file, layout == Layout::plain ? sectorBytes : rawSectorBytes, bytes, error);

    // A cue sheet is a few lines of text; anything large is not one.
    constexpr uint64_t cueSheetLimit = 64 * 1024;
    std::string text, unread;
    if (bytes > cueSheetLimit || !readRegularFile(file, cueSheetLimit, text, unread)) text.clear();
    if (isCdrdaoToc(text)) {
        // libcdio (2.1) reads a TOC's raw sectors right, but misreads its MODE1 (2048-byte)
        // ones and looks for a relative file name in the current folder, not the TOC's.
        const std::string mode = firstTocTrackMode(text);
        if (mode == "MODE1_RAW" && tocNamesOnlyAbsoluteFiles(text))
            return DeviceImage::open(file.string(), DRIVER_CDRDAO, error);
        error =
            "a cdrdao TOC file, which is read only when its first track is MODE1_RAW and its files are "
            "named from the root (make a cue sheet of it with toc2cue): " +
            file.string();
        return nullptr;
    }
    DataTrack track;
    if (text.empty()) error = "not a disc image or cue sheet";
    if (text.empty() || !readCueSheet(text, file.parent_path(), track, error)) {
        error += ": " + file.string();
        return nullptr;
    }
    const Layout trackLayout = layoutOf(track.file, bytes);
    if (trackLayout == Layout::unreadable) {
        error = "the cue sheet " + file.string() + " names a file that cannot be read: " + track.file.string();
        return nullptr;
    }
    if (trackLayout != (track.sectorSize == sectorBytes ? Layout::plain : Layout::raw)) {
        error = "no ISO 9660 volume in the data track of " + file.string();
        return nullptr;
    }
    return IsoFileImage::open(track.file, track.sectorSize, bytes, error);
}

std::unique_ptr<DiscImage> DiscImage::openDevice(const std::string& device, std::string& error, bool cueSheetDriver) {
    silenceLibrary();
    return DeviceImage::open(device, cueSheetDriver ? DRIVER_BINCUE : DRIVER_DEVICE, error);
}

}  // namespace host
