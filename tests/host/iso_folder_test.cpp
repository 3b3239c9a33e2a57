// Our reader of ISO 9660 folder records, on folders written here byte by byte: each kind of
// names, Rock Ridge's pieces, continuation areas, links and moved folders, folders of
// several sectors, files of several extents, and records that do not fit.
#include "platform/host/cdrom/iso_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A 32-bit value in both byte orders.
std::string bothOrders(uint32_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = bytes[7 - i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// One system use entry: its signature, length, version 1, then its bytes.
std::string field(const char* signature, const std::string& body) {
    std::string entry(signature, 2);
    entry += static_cast<char>(4 + body.size());
    entry += '\x01';
    return entry + body;
}

std::string nameField(uint8_t flags, const std::string& piece) {
    std::string body(1, static_cast<char>(flags));
    return field("NM", body + piece);
}

// One folder record: the name as recorded, padded to even, then the system use fields.
std::string record(const std::string& id, uint8_t flags, uint32_t sector, uint32_t size,
                   const std::string& systemUse = "") {
    std::string bytes(33, '\0');
    bytes.replace(2, 8, bothOrders(sector));
    bytes.replace(10, 8, bothOrders(size));
    bytes[25] = static_cast<char>(flags);
    bytes[32] = static_cast<char>(id.size());
    bytes += id;
    if (id.size() % 2 == 0) bytes += '\0';
    bytes += systemUse;
    if (bytes.size() % 2 != 0) bytes += '\0';
    bytes[0] = static_cast<char>(bytes.size());
    return bytes;
}

const std::string dot = record(std::string(1, '\0'), 2, 20, 2048);
const std::string dotDot = record(std::string(1, '\1'), 2, 19, 2048);
constexpr uint8_t folder = 2;

// A disc of the sectors given, each padded with zeros to 2048 bytes.
struct Disc {
    std::map<uint32_t, std::string> sectors;
    host::SectorReader reader() const {
        return [this](uint32_t sector, uint8_t* data) {
            const auto found = sectors.find(sector);
            if (found == sectors.end()) return false;
            std::memset(data, 0, 2048);
            std::memcpy(data, found->second.data(), std::min<size_t>(found->second.size(), 2048));
            return true;
        };
    }
};

std::vector<std::string> shown(const std::vector<host::DiscEntry>& entries) {
    std::vector<std::string> texts;
    for (const host::DiscEntry& entry : entries)
        texts.push_back(entry.name + (entry.folder ? "/ " : " ") + std::to_string(entry.sector) + " " +
                        std::to_string(entry.size));
    return texts;
}

TEST(IsoFolder, RecordsAreReadByTheNamesAsked) {
    // Sector 30 holds a continuation area at offset 100.
    const std::string continued = nameField(0, "ther Half");
    const struct {
        const char* what;
        host::FolderNames names;
        std::string records;
        std::vector<std::string> listed;
    } cases[] = {
        {"plain names, trimmed",
         host::FolderNames::primary,
         record("TUNE.MOD;1", 0, 40, 10) + record("NOEXT.;1", 0, 41, 11) + record("SUB", folder, 42, 2048),
         {"TUNE.MOD 40 10", "NOEXT 41 11", "SUB/ 42 2048"}},
        {"Rock Ridge pieces joined; . and .. named by flags alone",
         host::FolderNames::rockRidge,
         record("LONGNA~1.MOD;1", 0, 40, 10,
                field("PX", std::string(32, '\0')) + nameField(1, "Long ") + nameField(0, "Name.mod")) +
             record("A", 0, 41, 1, nameField(2, "")),
         {"Long Name.mod 40 10", "A 41 1"}},
        {"Rock Ridge name without NM: the recorded one",
         host::FolderNames::rockRidge,
         record("PLAIN.MOD;1", 0, 40, 10, field("PX", std::string(32, '\0'))),
         {"PLAIN.MOD;1 40 10"}},
        {"links and moved folders left out",
         host::FolderNames::rockRidge,
         record("LINK;1", 0, 40, 0, nameField(0, "link") + field("SL", std::string(5, '\0'))) +
             record("MOVED", folder, 41, 2048, nameField(0, "moved") + field("RE", "")) +
             record("KEPT", folder, 42, 2048, nameField(0, "kept")),
         {"kept/ 42 2048"}},
        {"a continuation area",
         host::FolderNames::rockRidge,
         record("OTHER;1", 0, 40, 5,
                nameField(1, "The O") + field("CE", bothOrders(30) + bothOrders(100) + bothOrders(continued.size()))),
         {"The Other Half 40 5"}},
        {"Joliet in UCS-2, its version taken off",
         host::FolderNames::joliet,
         record(std::string("\0C\0h\0\xE2\0t\0e\0a\0u\0;\0"
                            "1",
                            18),
                0, 40, 3) +
             record(std::string("\0a\0;\0x", 6), 0, 41, 4) + record(std::string("\x20\xAC", 2), 0, 42, 5),
         {"Ch\xC3\xA2teau 40 3", "a;x 41 4", "\xE2\x82\xAC 42 5"}},
        {"a file of several extents passed",
         host::FolderNames::primary,
         record("HUGE.BIN;1", 0x80, 40, 0xFFFFF800) + record("HUGE.BIN;1", 0, 50, 100) + record("NEXT;1", 0, 60, 1),
         {"NEXT 60 1"}},
        {"a name with a slash left out",
         host::FolderNames::rockRidge,
         record("A;1", 0, 40, 1, nameField(0, "a/b")) + record("B;1", 0, 41, 1, nameField(0, "b")),
         {"b 41 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Disc disc;
        disc.sectors[20] = dot + dotDot + c.records;
        disc.sectors[30] = std::string(100, '\0') + continued;
        std::vector<host::DiscEntry> entries;
        ASSERT_TRUE(host::readIsoFolder(disc.reader(), 20, 2048, c.names, entries));
        EXPECT_EQ(shown(entries), c.listed);
    }
}

// Records never cross a sector's end: a sector's records end at a zero length, the next
// sector's begin at its start, and what lies past the folder's size is not read.
TEST(IsoFolder, AFolderOfSeveralSectors) {
    Disc disc;
    std::string first = dot + dotDot;
    std::vector<std::string> expected;
    for (int i = 0; first.size() + 40 < 2048; ++i) {
        const std::string name = std::string("F") + std::to_string(i);
        first += record(name + ";1", 0, 100 + i, 1);
        expected.push_back(name + " " + std::to_string(100 + i) + " 1");
    }
    disc.sectors[20] = first;
    disc.sectors[21] = record("LAST;1", 0, 99, 2);
    disc.sectors[22] = record("BEYOND;1", 0, 98, 3);
    expected.push_back("LAST 99 2");
    std::vector<host::DiscEntry> entries;
    ASSERT_TRUE(host::readIsoFolder(disc.reader(), 20, 4096, host::FolderNames::primary, entries));
    EXPECT_EQ(shown(entries), expected);

    // A folder that ends within its second sector; a record running past that end.
    disc.sectors[21] = record("LAST;1", 0, 99, 2) + record("CUT;1", 0, 97, 4);
    ASSERT_TRUE(host::readIsoFolder(disc.reader(), 20, 2048 + 40, host::FolderNames::primary, entries));
    EXPECT_EQ(shown(entries).back(), "LAST 99 2");

    // A sector of it that cannot be read.
    EXPECT_FALSE(host::readIsoFolder(disc.reader(), 21, 2048 * 3, host::FolderNames::primary, entries));
}

TEST(IsoFolder, RockRidgeIsToldByTheFolderOwnRecord) {
    Disc disc;
    disc.sectors[20] = record(std::string(1, '\0'), folder, 20, 2048, field("SP", "\xBE\xEF\0")) + dotDot;
    disc.sectors[21] = dot + dotDot;
    disc.sectors[22] = record(std::string(1, '\0'), folder, 22, 2048, field("ZZ", "\1\2")) + dotDot;
    EXPECT_TRUE(host::folderHasRockRidge(disc.reader(), 20));
    EXPECT_FALSE(host::folderHasRockRidge(disc.reader(), 21));
    EXPECT_FALSE(host::folderHasRockRidge(disc.reader(), 22)) << "a field of another extension";
    EXPECT_FALSE(host::folderHasRockRidge(disc.reader(), 23)) << "a sector that cannot be read";
}

}  // namespace
