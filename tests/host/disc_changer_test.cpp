#include "platform/host/cdrom/disc_changer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/host/cdrom/disc_image.h"
#include "platform/host/dos/drives.h"
#include "platform/host/dos/files.h"
#include "platform/platform.h"
#include "tests/support/disc_images.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// Two discs that hold the same path with different bytes, as folders or as images.
class ChangerFiles : public ::testing::Test {
protected:
    ChangerFiles() {
        first.write("MODULES/TUNE.MOD", "first disc's tune");
        second.write("MODULES/TUNE.MOD", "SECOND DISC'S TUNE");
    }
    std::vector<host::Disc> discs(bool asImages) {
        if (!asImages) return {{first.path(), nullptr}, {second.path(), nullptr}};
        std::vector<host::Disc> images;
        for (const TempFolder* folder : {&first, &second}) {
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
            uint16_t got = 0;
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
