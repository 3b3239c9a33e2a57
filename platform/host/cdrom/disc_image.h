// A disc's file system read in place: from an ISO 9660 image, from the first data track of a
// cue sheet's .bin, or from an optical drive's device. The sectors of an image file are
// read by us, those of a drive and of a cdrdao TOC through libcdio; the folders are read by
// us (iso_folder.h), in every form alike. Nothing is mounted or extracted; only the sectors
// a lookup or a read needs are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Which names a folder's records are shown by.
enum class FolderNames { rockRidge, joliet, primary };

struct DiscEntry {
    std::string name;       // as shown: Rock Ridge, else Joliet, else the primary name trimmed
    std::string upperName;  // the name in capitals, as DOS names are matched against it
    bool folder = false;
    uint32_t sector = 0;
    uint32_t size = 0;
};

class DiscImage {
public:
    virtual ~DiscImage() = default;

    // Opens a file as an ISO 9660 image or a cue sheet, told apart by content; checks what
    // can be checked without reading the whole disc. Null with a one-line reason.
    static std::unique_ptr<DiscImage> openFile(const std::filesystem::path& file, std::string& error);
    // Reads the disc in an optical drive through its device node. Tests stand a .cue/.bin
    // pair of the same name in for a drive through the library's cue sheet driver.
    static std::unique_ptr<DiscImage> openDevice(const std::string& device, std::string& error,
                                                 bool cueSheetDriver = false);

    // The entries of a folder, given by the folders that lead to it from the root (none for
    // the root), in the order of their names in capitals, then of their names. Null when a
    // sector of it cannot be read, lies outside the disc, or the folder claims more than a
    // folder holds. Every record of one extent shares one listing.
    std::shared_ptr<const std::vector<DiscEntry>> list(const std::vector<DiscEntry>& folderPath);
    // In a listing: the first by name of the entries whose name in capitals is the one given;
    // null for none.
    static const DiscEntry* find(const std::vector<DiscEntry>& listing, const std::string& upperName);
    // Reads up to count bytes of a file from offset; false when a sector cannot be read.
    bool read(const DiscEntry& file, uint64_t offset, uint8_t* buffer, size_t count, size_t& got);

    // The paths (up to `wanted` of them, "MODULES/AUTHORS.A-F") whose names as shown are
    // not the plain ISO 9660 names without regard to case, which DOS and DOSBox read; a
    // folder counts once, for all it holds. How many there are in all is returned.
    size_t namesUnlikePlainNames(std::vector<std::string>& examples, size_t wanted);

    // True when the image has neither Rock Ridge nor Joliet names: its plain ISO 9660 names,
    // as its writer made them from the files' names, are all there is.
    bool plainNamesOnly() const { return primaryNames_; }

    // How the image was read where that differs from what its cue sheet says (a file found
    // without regard to case, another mode than the sheet's); "" when it does not.
    const std::string& readingNote() const { return readingNote_; }

    // More than any real folder holds (a few hundred KB): a record claiming more is refused.
    static constexpr uint32_t folderByteLimit = 4 * 1024 * 1024;
    // The memory the listings kept may take; past it, the listings used longest ago are let
    // go, and read again when they are wanted.
    void keepListingsUpTo(size_t bytes) { listingLimit_ = bytes; }
    size_t listingBytes() const { return listingBytes_; }

protected:
    DiscImage() = default;
    // Checks the volume and chooses the names, once sectorCount_ is known.
    bool start(std::string& error);

    uint32_t sectorCount_ = 0;

private:
    std::string readingNote_;
    // One sector's 2048 bytes of user data.
    virtual bool readSector(uint32_t sector, uint8_t* buffer) = 0;

    bool rootsInside(std::string& error);
    bool readFolder(const DiscEntry& folder, FolderNames names, std::vector<DiscEntry>& entries);
    FolderNames shownNames() const;
    void keepListing(const DiscEntry& folder, const std::shared_ptr<const std::vector<DiscEntry>>& listing);

    bool primaryNames_ = false;
    bool rockRidge_ = false;
    // The roots of the plain names' tree and of the Joliet tree (size 0: none).
    DiscEntry primaryRoot_, jolietRoot_;
    // The folders listed so far, by their extent (first sector, bytes): an image does not
    // change while it is open (another disc in a drive is another DiscImage).
    struct KeptListing {
        std::shared_ptr<const std::vector<DiscEntry>> entries;
        size_t bytes = 0;  // what it takes in memory
        uint64_t lastUse = 0;
    };
    std::map<std::pair<uint32_t, uint32_t>, KeptListing> listings_;
    size_t listingBytes_ = 0;
    size_t listingLimit_ = 64 << 20;
    uint64_t uses_ = 0;
    bool extentInside(uint32_t sector, uint32_t size) const;
};

}  // namespace host
