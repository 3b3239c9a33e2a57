// A disc's file system read in place through libiso9660: from an ISO 9660 image, from the
// first data track of a cue sheet's .bin, or from an optical drive's device. Nothing is
// mounted or extracted; only the sectors a lookup or a read needs are read.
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

struct DiscEntry {
    std::string name;         // as shown: Rock Ridge, else Joliet, else the primary name trimmed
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
    // the root). False when a sector of it cannot be read or lies outside the disc.
    bool list(const std::vector<DiscEntry>& folderPath, std::vector<DiscEntry>& entries);
    // Reads up to count bytes of a file from offset; false when a sector cannot be read.
    bool read(const DiscEntry& file, uint64_t offset, uint8_t* buffer, size_t count, size_t& got);

protected:
    DiscImage() = default;
    // Checks the volume and chooses the names, once sectorCount_ is known.
    bool start(std::string& error);

    uint32_t sectorCount_ = 0;

private:
    // The library reads the volume descriptors again, with or without Joliet.
    virtual bool readVolume(bool joliet) = 0;
    virtual bool jolietInUse() = 0;
    // The library's listing of a folder path ("/A/B/"), null when it cannot be read.
    virtual CdioList_t* readFolder(const std::string& path) = 0;
    virtual bool readSectors(uint32_t sector, uint32_t count, uint8_t* buffer) = 0;

    bool rootsInside(std::string& error);

    bool primaryNames_ = false;
    // The folders listed so far, by the library's path: an image does not change while it
    // is open (another disc in a drive is another DiscImage), and the library would read
    // every folder on the way again.
    std::map<std::string, std::vector<DiscEntry>> listings_;
    bool extentInside(uint32_t sector, uint32_t size) const;
};

}  // namespace host
