#include "platform/host/cdrom/disc_changer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/host/cdrom/disc_image.h"
#include "platform/host/dos_services/drives.h"
#include "platform/host/dos_services/files.h"
#include "platform/platform.h"
#include "tests/support/disc_images.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// Two discs that hold the same path with different bytes, as folders or as images.
class ChangerFiles : public ::testing::Test {
protected:
    ChangerFiles() {
        // The texts differ from the first byte, so a read that slipped through to the other disc
        // would show: after four bytes the first disc goes on with "t di", the second with "ND D".
        first.write("MODULES/TUNE.MOD", "first disc's tune");
        second.write("MODULES/TUNE.MOD", "SECOND DISC'S TUNE");
    }
    // Each disc is given either a folder or an image, with the other member left empty. The order
    // of the list is the order in which the changer loads them.
    std::vector<host::Disc> discs(bool asImages) {
        if (!asImages) return {{first.path(), nullptr}, {second.path(), nullptr}};
        std::vector<host::Disc> images;
        for (const TempFolder* folder : {&first, &second}) {
            // The list is still empty on the first turn, so the first disc becomes 1.iso and the
            // second 2.iso.
            const auto file =
                testing_support::makeImage(folder->path(), imageFolder.path() / (images.empty() ? "1.iso" : "2.iso"),
                                           testing_support::ImageKind::primaryNames);
            std::string error;
            std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
            EXPECT_TRUE(image) << error;
            images.push_back({{}, image});
        }
        return images;
    }
    TempFolder first, second, imageFolder;
};

// A file open on the drive stays the disc's it was opened on: once that disc has left, or
// the tray has opened, a read fails as from a drive that is not ready.
TEST_F(ChangerFiles, AReadAfterTheDiscChangedFails) {
    const struct {
        const char* what;
        std::function<void(host::DiscChanger&)> change;
        uint16_t code;
        const char* next;  // the four bytes read after the change
    } cases[] = {
        {"nothing", [](host::DiscChanger&) {}, 0, "t di"},
        {"the tray opened", [](host::DiscChanger& changer) { changer.eject(); }, platform::dosError::driveNotReady, ""},
        {"the next disc loaded", [](host::DiscChanger& changer) { changer.eject(), changer.closeTray(); },
         platform::dosError::driveNotReady, ""},
        {"a closed tray closed again", [](host::DiscChanger& changer) { changer.closeTray(); }, 0, "t di"},
        {"an eject refused by the lock", [](host::DiscChanger& changer) { changer.setLock(true), changer.eject(); }, 0,
         "t di"},
    };
    for (bool asImages : {false, true}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (asImages ? ", images" : ", folders");
            host::Drives drives;
            auto changer = std::make_shared<host::DiscChanger>(discs(asImages));
            drives.map(3, changer);
            host::Files files(drives);
            int16_t handle = -1;
            ASSERT_EQ(files.open("D:\\MODULES\\TUNE.MOD", handle), 0) << what;
            uint8_t bytes[4];
            platform::ByteCount got = 0;
            ASSERT_EQ(files.read(handle, bytes, 4, got), 0) << what;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), got), "firs") << what;
            c.change(*changer);
            got = 0;
            EXPECT_EQ(files.read(handle, bytes, 4, got), c.code) << what;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), got), c.next) << what;
            EXPECT_EQ(files.close(handle), 0) << what;
        }
    }
}

}  // namespace

namespace {

// Four discs; the file of each is on it alone, COMMON.MOD on the second and the fourth.
class AskedChanger : public ::testing::Test {
protected:
    AskedChanger() {
        // Names count from 1 and places from 0: discs[3] holds DISC4.MOD.
        for (int i = 0; i < 4; ++i) discs[i].write("MODULES/DISC" + std::to_string(i + 1) + ".MOD", "x");
        discs[1].write("MODULES/COMMON.MOD", "2");
        discs[3].write("MODULES/COMMON.MOD", "4");
    }
    // Maps a new changer, with the first disc loaded, to drive 3, which is D:.
    std::shared_ptr<host::DiscChanger> changer(host::ChangerOrder order) {
        std::vector<std::filesystem::path> folders;
        for (const TempFolder& disc : discs) folders.push_back(disc.path());
        auto made = std::make_shared<host::DiscChanger>(folders, order);
        drives.map(3, made);
        return made;
    }
    // More than a question: a lookup that fails here is what an eject in the asked order goes by.
    bool found(const std::string& path) {
        host::ResolvedPath resolved;
        return drives.resolve(path, host::PathWanted::file, resolved) == 0;
    }
    TempFolder discs[4];
    host::Drives drives;
};

// Each case: the lookup that fails on disc 1, then one eject; the disc then in the drive.
TEST_F(AskedChanger, OneEjectBringsTheDiscThatHoldsTheFileLookedFor) {
    const struct {
        const char* what;
        const char* lookup;
        int loaded;  // 0 = the first disc
    } cases[] = {
        {"the fourth disc's file", "D:\\MODULES\\DISC4.MOD", 3},
        {"without regard to case", "d:\\modules\\disc3.mod", 2},
        {"the first of two that hold it", "D:\\MODULES\\COMMON.MOD", 1},
        {"relative to the current directory (a new disc starts at its root)", "DISC4.MOD", 3},
        {"on no disc: the next in turn", "D:\\MODULES\\NOWHERE.MOD", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = changer(host::ChangerOrder::asked);
        // Must come before the lookup, so that the bare DISC4.MOD means D:\MODULES\DISC4.MOD.
        ASSERT_EQ(drives.changeDirectory("D:\\MODULES"), 0);
        ASSERT_FALSE(found(c.lookup));
        EXPECT_EQ(device->eject(), 0);
        EXPECT_FALSE(device->doorOpen()) << "the tray closed by itself";
        EXPECT_EQ(device->loaded(), c.loaded);
        // Shows that the drive really reads the disc the number names: 3 must find DISC4.MOD. The
        // path is absolute because the current directory does not survive the change.
        EXPECT_TRUE(found("D:\\MODULES\\DISC" + std::to_string(c.loaded + 1) + ".MOD"));
    }
}

// The same failed lookup as in the first asked case, but here it has no say: closing loads place
// 1, not place 3 where the file is.
TEST_F(AskedChanger, InTurnTheTrayStaysOpenAndClosingLoadsTheNext) {
    auto device = changer(host::ChangerOrder::inTurn);
    ASSERT_FALSE(found("D:\\MODULES\\DISC4.MOD"));
    EXPECT_EQ(device->eject(), 0);
    EXPECT_TRUE(device->doorOpen());
    EXPECT_EQ(device->closeTray(), 0);
    EXPECT_EQ(device->loaded(), 1);
}

}  // namespace

namespace {

// A request for any disc of the collection: random play looks for one file of each disc,
// and finds none on a disc of another collection. The discs: 0 holds none of the files,
// 1 to 4 hold DISC1.MOD to DISC4.MOD.
TEST(AskedChangerInTurn, ARequestForAnyDiscBringsTheNextThatHoldsOne) {
    TempFolder discs[5];
    discs[0].write("OTHER/README.TXT", "x");
    for (int i = 1; i <= 4; ++i) discs[i].write("MODULES/DISC" + std::to_string(i) + ".MOD", "x");
    const std::vector<std::string> anyDisc = {"D:\\MODULES\\DISC1.MOD", "D:\\MODULES\\DISC2.MOD",
                                              "D:\\MODULES\\DISC3.MOD", "D:\\MODULES\\DISC4.MOD"};
    const struct {
        const char* what;
        std::vector<int> list;  // the changer's discs, in its order; the first is loaded
        int ejectsFirst;        // with nothing looked for, to load a later disc of the list
        std::vector<std::string> lookups;
        int loaded;  // the place in the list of the disc then in the drive
    } cases[] = {
        {"any disc, from a disc with none", {0, 1, 2, 3, 4}, 0, anyDisc, 1},
        {"any disc, past a disc that holds none", {3, 0, 2, 4, 1}, 1, anyDisc, 2},
        {"any disc, from the end of the list round to its start", {2, 4, 0}, 2, anyDisc, 0},
        {"the same lookups asked in the other order",
         {0, 1, 2, 3, 4},
         0,
         {anyDisc[3], anyDisc[2], anyDisc[1], anyDisc[0]},
         1},
        {"one file: the disc that holds it", {0, 1, 2, 3, 4}, 0, {anyDisc[3]}, 4},
        {"a file found forgets those looked for before it", {1, 2, 3, 4}, 0, {anyDisc[2], anyDisc[0], anyDisc[3]}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::filesystem::path> folders;
        for (int disc : c.list) folders.push_back(discs[disc].path());
        host::Drives drives;
        auto changer = std::make_shared<host::DiscChanger>(folders, host::ChangerOrder::asked);
        drives.map(3, changer);
        for (int i = 0; i < c.ejectsFirst; ++i) changer->eject();
        ASSERT_EQ(changer->loaded(), c.ejectsFirst);
        for (const std::string& path : c.lookups) {
            host::ResolvedPath resolved;
            drives.resolve(path, host::PathWanted::file, resolved);
        }
        EXPECT_EQ(changer->eject(), 0);
        EXPECT_EQ(changer->loaded(), c.loaded);
    }
}

}  // namespace
