/*
 * Checks how host::Drives turns DOS paths into host files, using real temporary folders mapped as
 * drives through FolderDrive. Each test changes the host side with links, FIFOs, permissions or
 * renames, then compares the DOS error codes of a lookup. One Drives object lives through a whole
 * test and holds the mappings, the current drive and each drive's directory, so earlier calls
 * affect later ones. The fixture plants a link out of the mapped folder, and tests that give the
 * link's target matching names show that a refusal comes from the link and not from a missing
 * file.
 */
#include "platform/host/dos_services/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host/dos_services/files.h"
#include "platform/platform.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

class DrivesTest : public ::testing::Test {
protected:
    // Drive numbers count from A as 0, so 2 is C. LEAK is a link inside the mapped folder whose
    // target, with a real SECRET.TXT in it, lies outside.
    DrivesTest() {
        outside.write("SECRET.TXT", "secret");
        folder.write("Modules/Authors.A-F/Zolvik/aerodrom.mod", "mod");
        folder.write("TOP.TXT", "top");
        fs::create_symlink(outside.path(), folder.path() / "LEAK");
        drives.map(2, std::make_shared<host::FolderDrive>(folder.path()));
        drives.setCurrentDrive(2);
    }
    // Opens through a new Files each time, so anything remembered between two calls is in drives.
    // A handle is closed only after code 0; the caller gets just the error code.
    uint16_t open(const std::string& path) {
        host::Files files(drives);
        int16_t handle = -1;
        const uint16_t code = files.open(path, handle);
        if (code == 0) files.close(handle);
        return code;
    }
    // Members are destroyed in reverse order, so drives goes before the folders it maps.
    TempFolder folder, outside;
    host::Drives drives;
};

TEST_F(DrivesTest, PathsResolveWithoutRegardToCaseAndStayInTheirFolder) {
    using namespace platform::dosError;
    // A missing last name gives fileNotFound, a missing folder on the way pathNotFound.
    // MODULES\..\.. goes down one level and up two, so it would leave the root and is refused
    // although TOP.TXT exists. A path without a drive letter uses the current drive, C here, and
    // one without a leading backslash starts at its current directory, still the root.
    const struct {
        const char* path;
        uint16_t code;
    } cases[] = {
        {"C:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD", none},
        {"c:/modules/authors.a-f/zolvik/AeroDrom.Mod", none},
        {"C:\\MODULES\\.\\AUTHORS.A-F\\ZOLVIK\\..\\ZOLVIK\\AERODROM.MOD", none},
        {"\\TOP.TXT", none},
        {"TOP.TXT", none},
        {"C:\\NOPE.TXT", fileNotFound},
        {"C:\\NOPE\\TOP.TXT", pathNotFound},
        {"C:\\..\\TOP.TXT", pathNotFound},
        {"C:\\MODULES\\..\\..\\TOP.TXT", pathNotFound},
        {"C:\\LEAK\\SECRET.TXT", pathNotFound},
        {"C:\\MODULES", accessDenied},
        {"C:\\TOP*.TXT", fileNotFound},
        {"C:\\TOP.TXT:x", fileNotFound},
        {"Q:\\TOP.TXT", pathNotFound},
        {"\xA5:\\TOP.TXT", pathNotFound},
        {"", fileNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(open(c.path), c.code) << c.path;
}

// Changing directory does two things: it makes the named drive current and sets that drive's own
// directory. The steps below depend on their order, since each starts from the state the last one
// left.
TEST_F(DrivesTest, CurrentDirectoryPerDrive) {
    TempFolder other;
    fs::create_directories(other.path() / "Sub" / "Deeper");
    drives.map(3, std::make_shared<host::FolderDrive>(other.path()));
    EXPECT_EQ(drives.currentDirectory(), "C:\\");
    EXPECT_EQ(drives.changeDirectory("D:\\sub\\deeper"), 0);
    // DOS sees the directory in capitals, while currentHostFolder below keeps the host's spelling,
    // Sub.
    EXPECT_EQ(drives.currentDirectory(), "D:\\SUB\\DEEPER");
    EXPECT_EQ(drives.changeDirectory(".."), 0);
    EXPECT_EQ(drives.currentDirectory(), "D:\\SUB");
    EXPECT_EQ(drives.currentHostFolder(), other.path() / "Sub");
    // Makes C current but leaves D at \SUB, which the failed change on the next line then brings
    // back into view.
    EXPECT_EQ(drives.changeDirectory("C:\\"), 0);
    EXPECT_EQ(drives.changeDirectory("D:\\NOWHERE"), platform::dosError::pathNotFound);
    EXPECT_EQ(drives.currentDirectory(), "D:\\SUB") << "the drive is current, its directory unchanged";
    // With an unmapped letter there is no drive to switch to, so both the current drive and its
    // directory stay.
    EXPECT_EQ(drives.changeDirectory("Q:\\"), platform::dosError::invalidDrive);
    EXPECT_EQ(drives.currentDirectory(), "D:\\SUB");
}

// A FIFO would block the open (and a device the reads) for good: neither is a file.
TEST_F(DrivesTest, OnlyRegularFilesOpen) {
    ASSERT_EQ(mkfifo((folder.path() / "PIPE.MOD").c_str(), 0644), 0);
    // The target is relative and stays inside the mapped folder, so the refusal is due to the FIFO
    // behind the link, not to a link leading out.
    fs::create_symlink("PIPE.MOD", folder.path() / "TOPIPE.MOD");
    EXPECT_EQ(open("C:\\PIPE.MOD"), platform::dosError::fileNotFound);
    EXPECT_EQ(open("C:\\TOPIPE.MOD"), platform::dosError::fileNotFound);
    EXPECT_EQ(open("C:\\TOP.TXT"), platform::dosError::none);
}

// Mode 311: names can be looked up but not listed. Root reads any folder, so the lookups run
// as nobody.
TEST_F(DrivesTest, AFolderThatCannotBeListedIsStillSearched) {
    folder.write("LOCKED/VORLANDA.DAT", "catalogue");
    folder.write("LOCKED/vorlanda.cfg", "configuration");
    folder.write("LOCKED/Mixed.Txt", "mixed");
    // Others need the search bit on the parent too, or nobody could not even reach LOCKED.
    fs::permissions(folder.path(), fs::perms(0711));
    fs::permissions(folder.path() / "LOCKED", fs::perms(0311));
    testing_support::inChild([&] {
        if (getuid() == 0) {
            // The group goes first: once the user is no longer root, setgid would be refused.
            ASSERT_TRUE(setgid(65534) == 0 && setuid(65534) == 0);
        }
        // With an error_code the iterator reports the failure instead of throwing. If listing
        // worked here, the opens below would prove nothing about lookups without it.
        std::error_code failure;
        fs::directory_iterator listing(folder.path() / "LOCKED", failure);
        ASSERT_TRUE(failure) << "the folder can be listed after all";
        EXPECT_EQ(open("C:\\LOCKED\\VORLANDA.DAT"), platform::dosError::none);
        // The name as asked does not exist; it is found in capitals. VORLANDA.CFG on the next line
        // is found in small letters.
        EXPECT_EQ(open("C:\\locked\\Vorlanda.Dat"), platform::dosError::none);
        EXPECT_EQ(open("C:\\LOCKED\\VORLANDA.CFG"), platform::dosError::none);
        EXPECT_EQ(open("C:\\LOCKED\\Mixed.Txt"), platform::dosError::none);  // as written
        // Neither in capitals nor in small letters: only a listing could find it.
        EXPECT_EQ(open("C:\\LOCKED\\MIXED.TXT"), platform::dosError::fileNotFound);
        EXPECT_EQ(open("C:\\LOCKED\\NOPE.DAT"), platform::dosError::fileNotFound);
    });
    // Makes the folder listable again, which a recursive removal needs unless root does it.
    fs::permissions(folder.path() / "LOCKED", fs::perms(0755));
}

// The folders a lookup passed are not looked up again while they stay what they were; one
// put in their place, a link leading out among them, is looked at anew.
TEST_F(DrivesTest, AFolderSwappedForALinkOutIsSeenAtTheNextLookup) {
    using namespace platform::dosError;
    // The same tail exists outside, so following the link put in place of Modules would open a
    // file and give none instead of pathNotFound.
    outside.write("Authors.A-F/Zolvik/aerodrom.mod", "elsewhere");
    const char* module = "C:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD";
    // Walks the real folders first, so that the swap below meets whatever the drive remembers of
    // them.
    ASSERT_EQ(open(module), none);
    const fs::path modules = folder.path() / "Modules";
    fs::rename(modules, folder.path() / "Moved");
    fs::create_symlink(outside.path(), modules);
    EXPECT_EQ(open(module), pathNotFound);
    // Removes the link itself, not its target. Modules is then missing altogether, which gives the
    // same code as a refused link.
    fs::remove(modules);
    EXPECT_EQ(open(module), pathNotFound);
    fs::rename(folder.path() / "Moved", modules);
    EXPECT_EQ(open(module), none);
    // A link that stays inside the folder is followed.
    fs::rename(modules / "Authors.A-F", folder.path() / "Kept");
    // A relative target counts from the link's own folder, so ../Kept from Modules is Kept in the
    // mapped folder.
    fs::create_symlink("../Kept", modules / "Authors.A-F");
    EXPECT_EQ(open(module), none);
    // Whether .. is counted on the written path or from the link's target, this ends at LEAK or
    // above the mapped folder, and both are refused.
    EXPECT_EQ(open("C:\\MODULES\\AUTHORS.A-F\\..\\..\\LEAK\\SECRET.TXT"), pathNotFound);
}

// Names looked for at one time in one folder get what a lookup of each would give: a link
// leading out is refused even where a regular file matches the name too (the first by name
// is the one taken), and a folder swapped for a link out is seen at the next call.
TEST_F(DrivesTest, NamesLookedForTogetherGetWhatEachLookupGives) {
    using namespace platform::dosError;
    folder.write("Modules/Authors.A-F/Zolvik/PLAIN.MOD", "mod");
    folder.write("Modules/Authors.A-F/Zolvik/mixed.mod", "mod");
    folder.write("Modules/Authors.A-F/Zolvik/twice.mod", "mod");
    folder.write("Modules/Authors.A-F/Zolvik/Sub/INNER.MOD", "mod");
    const fs::path zolvik = folder.path() / "Modules/Authors.A-F/Zolvik";
    // Twice.Mod sorts before twice.mod because capitals come first in ASCII. The link out is
    // therefore the match taken, and TWICE.MOD is refused despite the regular file.
    fs::create_symlink(outside.path() / "SECRET.TXT", zolvik / "Twice.Mod");
    fs::create_symlink(outside.path() / "SECRET.TXT", zolvik / "OUT.MOD");
    fs::create_symlink("PLAIN.MOD", zolvik / "INSIDE.MOD");
    ASSERT_EQ(mkfifo((zolvik / "PIPE.MOD").c_str(), 0644), 0);
    // PIPE.MOD gives none because resolving only finds the name; it is opening that refuses a
    // FIFO. The names SUB, .. and the empty one all end at a folder, hence accessDenied.
    const struct {
        const char* name;
        uint16_t code;
    } cases[] = {
        {"AERODROM.MOD", none},     {"PLAIN.MOD", none},      {"Mixed.Mod", none},  {"TWICE.MOD", pathNotFound},
        {"OUT.MOD", pathNotFound},  {"INSIDE.MOD", none},     {"PIPE.MOD", none},   {"SUB", accessDenied},
        {"NOPE.MOD", fileNotFound}, {"SUB\\INNER.MOD", none}, {"..", accessDenied}, {"P*.MOD", fileNotFound},
        {"", accessDenied},
    };
    const std::string in = "C:\\MODULES\\AUTHORS.A-F\\ZOLVIK";
    std::vector<std::string> names;
    for (const auto& c : cases) names.emplace_back(c.name);
    std::vector<uint16_t> codes;
    drives.resolveFiles(in, names, codes);
    // The loop below indexes codes by the position of the name, so a wrong size has to stop the
    // test here.
    ASSERT_EQ(codes.size(), names.size());
    host::ResolvedPath resolved;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(codes[i], cases[i].code) << names[i];
        // Asks for the same name alone and holds it to the same row, which ties the joint lookup
        // to the single one.
        EXPECT_EQ(drives.resolve(in + "\\" + names[i], host::PathWanted::file, resolved), cases[i].code) << names[i];
    }

    // From the current directory.
    ASSERT_EQ(drives.changeDirectory(in), none);
    // An empty folder and a bare C: both mean the current directory of C, set just above. The 13
    // codes of the earlier call must be replaced, not added to, for the comparison with two to
    // hold.
    for (const char* current : {"", "C:"}) {
        drives.resolveFiles(current, {"PLAIN.MOD", "TWICE.MOD"}, codes);
        EXPECT_EQ(codes, (std::vector<uint16_t>{none, pathNotFound})) << current;
    }
    ASSERT_EQ(drives.changeDirectory("C:\\"), none);

    // Gives the link's target a matching Zolvik/PLAIN.MOD, so a stale or followed path would show
    // up as none.
    outside.write("Zolvik/PLAIN.MOD", "elsewhere");
    fs::rename(folder.path() / "Modules/Authors.A-F", folder.path() / "Moved");
    fs::create_symlink(outside.path(), folder.path() / "Modules/Authors.A-F");
    drives.resolveFiles(in, {"PLAIN.MOD"}, codes);
    EXPECT_EQ(codes, std::vector<uint16_t>{pathNotFound});
    drives.resolveFiles("C:\\LEAK", {"SECRET.TXT"}, codes);
    EXPECT_EQ(codes, std::vector<uint16_t>{pathNotFound});
}

// A folder that may be searched but not listed: each name is looked up on its own.
TEST_F(DrivesTest, NamesLookedForTogetherInAFolderThatCannotBeListed) {
    folder.write("LOCKED/VORLANDA.DAT", "catalogue");
    fs::permissions(folder.path(), fs::perms(0711));
    fs::permissions(folder.path() / "LOCKED", fs::perms(0311));
    testing_support::inChild([&] {
        if (getuid() == 0) {
            ASSERT_TRUE(setgid(65534) == 0 && setuid(65534) == 0);
        }
        std::vector<uint16_t> codes;
        // The first name matches only once put in capitals, the second in no form, and the codes
        // keep the order of the names.
        drives.resolveFiles("C:\\LOCKED", {"Vorlanda.Dat", "NOPE.DAT"}, codes);
        EXPECT_EQ(codes, (std::vector<uint16_t>{platform::dosError::none, platform::dosError::fileNotFound}));
    });
    fs::permissions(folder.path() / "LOCKED", fs::perms(0755));
}

TEST_F(DrivesTest, HostPathsForThePlayer) {
    fs::path host;
    ASSERT_TRUE(drives.hostPathOf("C:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD", host));
    EXPECT_EQ(host, folder.path() / "Modules/Authors.A-F/Zolvik/aerodrom.mod");
    ASSERT_TRUE(drives.hostPathOf("C:\\MODULES\\NEW\\FILE.MOD", host));
    // Modules exists and takes the host's spelling; NEW and FILE.MOD do not, so they are added as
    // asked. A path can thus be had for a file that is yet to be made.
    EXPECT_EQ(host, folder.path() / "Modules/NEW/FILE.MOD");
    EXPECT_FALSE(drives.hostPathOf("C:\\..\\FILE.MOD", host));
    EXPECT_FALSE(drives.hostPathOf("C:\\LEAK\\SECRET.TXT", host));
    EXPECT_FALSE(drives.hostPathOf("Q:\\FILE.MOD", host));
}

}  // namespace
