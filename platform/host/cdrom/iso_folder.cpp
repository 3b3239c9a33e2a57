#include "platform/host/cdrom/iso_folder.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr uint32_t sectorBytes = 2048;
// A record's fixed part, up to its name.
constexpr uint32_t recordHeader = 33;
constexpr uint8_t folderFlag = 0x02;
constexpr uint8_t moreExtentsFlag = 0x80;
// Continuation areas followed for one record's Rock Ridge fields, so that a loop of them
// ends.
constexpr int continuationLimit = 8;
// No file system keeps a longer name: a record whose name pieces add up to more, from
// continuation areas that many records may share, is a crafted one and is passed.
constexpr size_t longestName = 255;

uint32_t littleEndian32(const uint8_t* bytes) {
    // The last byte is widened before its shift, since from 0x80 up it would reach the sign bit of
    // an int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

struct RockRidgeFields {
    bool any = false;
    bool link = false;       // SL: a symbolic link, which may lead anywhere
    bool relocated = false;  // RE: a deep folder shown elsewhere
    std::string name;        // NM, its pieces joined
};

bool isRockRidgeSignature(const uint8_t* entry) {
    static const char* const signatures[] = {"SP", "RR", "PX", "PN", "SL", "NM", "CL", "PL", "RE", "TF", "SF"};
    for (const char* signature : signatures)
        if (std::memcmp(entry, signature, 2) == 0) return true;
    return false;
}

// The system use fields of a record (writers put no bytes before them to skip), and the
// continuation areas they lead to.
bool readSystemUse(const SectorReader& read, const uint8_t* area, size_t length, RockRidgeFields& fields) {
    uint8_t continuation[sectorBytes];
    for (int hops = 0;; ++hops) {
        uint32_t nextSector = 0, nextOffset = 0, nextLength = 0;
        for (size_t at = 0; at + 4 <= length;) {
            const uint8_t* entry = area + at;
            const uint8_t entryLength = entry[2];
            if (entryLength < 4 || at + entryLength > length) break;
            at += entryLength;
            if (std::memcmp(entry, "ST", 2) == 0) break;
            if (std::memcmp(entry, "CE", 2) == 0 && entryLength >= 28) {
                nextSector = littleEndian32(entry + 4);
                nextOffset = littleEndian32(entry + 12);
                nextLength = littleEndian32(entry + 20);
                continue;
            }
            if (!isRockRidgeSignature(entry)) continue;
            fields.any = true;
            if (std::memcmp(entry, "SL", 2) == 0) fields.link = true;
            if (std::memcmp(entry, "RE", 2) == 0) fields.relocated = true;
            // NM: flags, then a piece of the name; "." and ".." are marked by flags alone.
            if (std::memcmp(entry, "NM", 2) == 0 && entryLength > 4 && (entry[4] & 0x06) == 0 &&
                fields.name.size() <= longestName)
                fields.name.append(reinterpret_cast<const char*>(entry + 5), entryLength - 5u);
        }
        if (nextLength == 0 || hops == continuationLimit || nextOffset >= sectorBytes) return true;
        if (!read(nextSector, continuation)) return false;
        area = continuation + nextOffset;
        length = std::min<size_t>(nextLength, sectorBytes - nextOffset);
    }
}

void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A Joliet name: UCS-2 in big-endian order, perhaps with a ";1" version.
std::string jolietName(const uint8_t* id, size_t length) {
    std::string name;
    for (size_t i = 0; i + 1 < length; i += 2) {
        const unsigned code = static_cast<unsigned>(id[i] << 8 | id[i + 1]);
        appendUtf8(name, code >= 0xD800 && code < 0xE000 ? '?' : code);
    }
    // Cut only when digits alone follow the last semicolon: "A;1" becomes "A", while "A;b" and
    // "A;" stay whole.
    const size_t version = name.rfind(';');
    if (version != std::string::npos && version + 1 < name.size() &&
        name.find_first_not_of("0123456789", version + 1) == std::string::npos)
        name.erase(version);
    return name;
}

// A pad byte after a name of even length puts the fields at an even offset: length 4 gives 38,
// length 1 gives 34.
uint32_t systemUseStart(uint8_t nameLength) { return recordHeader + nameLength + (nameLength % 2 == 0 ? 1 : 0); }

}  // namespace

std::string trimmedPrimaryName(std::string name) {
    // The version goes first, as only then is the dot last: "README.;1" becomes "README".
    const size_t version = name.rfind(';');
    if (version != std::string::npos) name.erase(version);
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

bool readIsoFolder(const SectorReader& read, uint32_t sector, uint32_t size, FolderNames names,
                   std::vector<DiscEntry>& entries) {
    entries.clear();
    uint8_t data[sectorBytes];
    bool partOfPrevious = false;
    for (uint32_t index = 0; index * sectorBytes < size; ++index) {
        if (!read(sector + index, data)) return false;
        const uint32_t used = std::min(sectorBytes, size - index * sectorBytes);
        // A record never crosses a sector's end; a zero length ends the sector's records.
        for (uint32_t at = 0; at + recordHeader <= used;) {
            const uint8_t* record = data + at;
            const uint8_t length = record[0];
            const uint8_t nameLength = record[32];
            if (length == 0 || length < recordHeader + nameLength || at + length > used) break;
            at += length;
            // A file of several extents is over 4 GB, never a module: its records are passed.
            const bool continued = partOfPrevious;
            partOfPrevious = (record[25] & moreExtentsFlag) != 0;
            if (continued || partOfPrevious) continue;
            const uint8_t* id = record + recordHeader;
            if (nameLength == 0 || (nameLength == 1 && (id[0] == 0 || id[0] == 1))) continue;

            DiscEntry entry;
            entry.folder = (record[25] & folderFlag) != 0;
            entry.sector = littleEndian32(record + 2);
            entry.size = littleEndian32(record + 10);
            const std::string recorded(reinterpret_cast<const char*>(id), nameLength);
            switch (names) {
                case FolderNames::rockRidge: {
                    RockRidgeFields fields;
                    const uint32_t start = systemUseStart(nameLength);
                    if (start < length && !readSystemUse(read, record + start, length - start, fields)) return false;
                    if (fields.link || fields.relocated) continue;
                    entry.name = fields.name.empty() ? recorded : fields.name;
                    break;
                }
                case FolderNames::joliet: entry.name = jolietName(id, nameLength); break;
                case FolderNames::primary: entry.name = trimmedPrimaryName(recorded); break;
            }
            if (entry.name.empty() || entry.name.size() > longestName || entry.name.find('/') != std::string::npos)
                continue;
            entries.push_back(entry);
        }
    }
    return true;
}

// Looks at the first record alone, which in a folder is the one for itself. False also covers an
// unreadable sector, so it does not prove that the fields are absent.
bool folderHasRockRidge(const SectorReader& read, uint32_t sector) {
    uint8_t data[sectorBytes];
    if (!read(sector, data)) return false;
    const uint8_t length = data[0];
    const uint8_t nameLength = data[32];
    const uint32_t start = systemUseStart(nameLength);
    // A zero length, as in an empty sector, fails here too.
    if (length < recordHeader + nameLength || start >= length) return false;
    RockRidgeFields fields;
    return readSystemUse(read, data + start, length - start, fields) && fields.any;
}

}  // namespace host
