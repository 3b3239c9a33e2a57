// A disc's file system read in place: from an ISO 9660 image, from the first data track of a
// cue sheet's .bin, or from an optical drive's device. libiso9660 reads the volume, the
// sectors and the folders of 2048-byte images and devices; the folders of raw images are
// read by us (iso_folder.h). Nothing is mounted or extracted; only the sectors a lookup or
// a read needs are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _CdioList CdioList_t;

namespace host {

// Which names a folder's records are shown by.
enum class FolderNames { rockRidge, joliet, primary };

struct DiscEntry {
    std::string name;         // as shown: Rock Ridge, else Joliet, else the primary name trimmed
    std::string upperName;    // the name in capitals, as DOS names are matched against it
    std::string libraryName;  // as the library spells it in a path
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
    // the root); they stay as long as the image. Null when a sector of it cannot be read,
    // lies outside the disc, or the folder claims more than a folder holds.
    const std::vector<DiscEntry>* list(const std::vector<DiscEntry>& folderPath);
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

protected:
    DiscImage() = default;
    // The library reads folders of several sectors as one run of bytes: right in an ISO
    // file and through a device, wrong in raw frames, whose folders are then read by us.
    bool ownFolderReads_ = false;
    // Checks the volume and chooses the names, once sectorCount_ is known.
    bool start(std::string& error);

    uint32_t sectorCount_ = 0;

private:
    std::string readingNote_;
    // The library reads the volume descriptors again, with or without Joliet.
    virtual bool readVolume(bool joliet) = 0;
    virtual bool jolietInUse() = 0;
    // The library's listing of a folder path ("/A/B/"), null when it cannot be read.
    virtual CdioList_t* readFolder(const std::string& path) = 0;
    virtual bool readSectors(uint32_t sector, uint32_t count, uint8_t* buffer) = 0;

    bool rootsInside(std::string& error);
    bool readOwnFolder(const DiscEntry& folder, FolderNames names, std::vector<DiscEntry>& entries);
    bool readLibraryFolder(const std::string& path, std::vector<DiscEntry>& entries);
    FolderNames shownNames() const;

    bool primaryNames_ = false;
    bool rockRidge_ = false;
    // The roots of the plain names' tree and of the Joliet tree (size 0: none).
    DiscEntry primaryRoot_, jolietRoot_;
    // The folders listed so far, by the library's path: an image does not change while it
    // is open (another disc in a drive is another DiscImage), and the library would read
    // every folder on the way again.
    std::map<std::string, std::vector<DiscEntry>> listings_;
    bool extentInside(uint32_t sector, uint32_t size) const;
};

}  // namespace host
