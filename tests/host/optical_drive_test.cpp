/*
 * Checks the optical drive against a fake drive that records its commands, a mount table written
 * as a file and, in some tests, disc images built on the spot. Where the table has a mount for the
 * device, the drive's root is that folder; where it has none, a reader function passed to the
 * constructor supplies the disc image. The lookup tests go through the drive map with DOS paths,
 * so they cover the way from a path to the disc now in the tray. The last test leaves the fake
 * aside and opens a device that does not exist.
 */
#include "platform/host/cdrom/optical_drive.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/host/dos_services/drives.h"
#include "platform/platform.h"
#include "tests/support/disc_images.h"
#include "tests/support/temp_folder.h"

namespace {

using State = host::OpticalDriveControl::State;

// Stands in for the kernel: a drive whose state the test sets and whose commands it sees.
struct FakeDrive : host::OpticalDriveControl {
    // A disc is in from the start, so a test that sets no state begins with a ready drive.
    State current = State::discReady;
    // One letter for each command in the order they come: E eject, L lock, U unlock, C close.
    std::string commands;
    // Makes eject and lockDoor fail; closeTray pays no heed to it.
    bool refuse = false;
    State state() override { return current; }
    bool eject() override {
        // Noted before the refusal is looked at, so a refused command still shows in the list.
        commands += "E";
        if (refuse) return false;
        current = State::trayOpen;
        return true;
    }
    bool lockDoor(bool locked) override {
        commands += locked ? "L" : "U";
        return !refuse;
    }
    bool closeTray() override {
        commands += "C";
        current = State::discReady;
        return true;
    }
    bool mediaChanged() override { return std::exchange(changed, false); }
    bool changed = false;  // the kernel's media change, reported once
};

TEST(OpticalDrive, DoorAndFilesFollowTheKernel) {
    testing_support::TempFolder folder;
    // The file holds a backslash and 040, the octal code of a blank, which is how a mount table
    // writes a blank inside a path. The root expected below is therefore "/media/cd rom".
    const auto table =
        folder.write("mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/fakecd /media/cd\\040rom iso9660 ro 0 0\n");
    auto control = std::make_unique<FakeDrive>();
    // Taken before the move: the drive then owns the object, which stays where it is on the heap,
    // so the reference holds as long as the drive lives.
    FakeDrive& fake = *control;
    host::OpticalDrive drive(std::move(control), "/dev/fakecd", table.string());

    EXPECT_TRUE(drive.ready());
    EXPECT_EQ(drive.root(), "/media/cd rom");
    EXPECT_FALSE(drive.doorOpen());
    // Compared for a difference after the eject, not for a step of one.
    const unsigned generation = drive.mediaGeneration();

    EXPECT_EQ(drive.setLock(true), 0);
    EXPECT_NE(drive.eject(), 0) << "a locked door stays shut";
    EXPECT_EQ(drive.setLock(false), 0);
    EXPECT_EQ(drive.eject(), 0);
    EXPECT_TRUE(drive.doorOpen());
    EXPECT_FALSE(drive.ready());
    EXPECT_FALSE(drive.discPresent());
    EXPECT_NE(drive.mediaGeneration(), generation);
    EXPECT_EQ(drive.closeTray(), 0);
    EXPECT_TRUE(drive.ready());
    // L and U come from the two setLock calls, E from the second eject and C from closeTray. The
    // eject tried behind the locked door left no letter.
    EXPECT_EQ(fake.commands, "LUEC") << "a locked door keeps the eject from the drive";

    // Unlike an open tray, a drive that is not ready yet still counts as holding a disc.
    fake.current = State::notReady;
    EXPECT_FALSE(drive.ready());
    EXPECT_TRUE(drive.discPresent());
    // With the door unlocked and a disc in, the failure can come from the drive alone, and the
    // caller must get it as an error code.
    fake.refuse = true;
    fake.current = State::discReady;
    EXPECT_NE(drive.eject(), 0);
}

TEST(OpticalDrive, NotMountedMeansNotReady) {
    testing_support::TempFolder folder;
    const auto table = folder.write("mounts", "/dev/sda1 / ext4 rw 0 0\n");
    host::OpticalDrive drive(std::make_unique<FakeDrive>(), "/dev/fakecd", table.string());
    EXPECT_FALSE(drive.ready());
    // The same table does give a mount for another device, so the drive above is not ready for
    // want of its own line, not because the table cannot be read.
    EXPECT_EQ(host::mountPointOf("/dev/sda1", table.string()), "/");
}

// With no mount the disc is read from the device, once for each disc that comes in.
TEST(OpticalDrive, WithoutAMountTheDiscIsReadFromTheDevice) {
    // The tree for the image has a folder of its own, so the image is not written into the tree it
    // is made from.
    testing_support::TempFolder folder, disc;
    const auto table = folder.write("mounts", "/dev/sda1 / ext4 rw 0 0\n");
    disc.write("MODULES/MISC/TUNE.MOD", "tune");
    const auto iso =
        testing_support::makeImage(disc.path(), folder.path() / "disc.iso", testing_support::ImageKind::rockRidge);
    int reads = 0;
    // Shared, as the drive map holds the drive while the test goes on working its tray. The reader
    // uses locals by reference, which must outlive the drive.
    auto drive = std::make_shared<host::OpticalDrive>(
        std::make_unique<FakeDrive>(), "/dev/fakecd", table.string(), [&](const std::string& device) {
            EXPECT_EQ(device, "/dev/fakecd");
            ++reads;
            std::string error;
            return std::shared_ptr<host::DiscImage>(host::DiscImage::openFile(iso, error));
        });
    host::Drives drives;
    // Drive numbers count from A: as 0, so 3 is D:.
    drives.map(3, drive);
    host::ResolvedPath resolved;
    EXPECT_EQ(drives.resolve("D:\\MODULES\\MISC\\TUNE.MOD", host::PathWanted::file, resolved), 0);
    EXPECT_TRUE(resolved.image);
    // The second lookup must use the image already read, which the count below shows.
    EXPECT_EQ(drives.resolve("D:\\MODULES\\MISC\\TUNE.MOD", host::PathWanted::file, resolved), 0);
    EXPECT_EQ(reads, 1);

    drive->eject();
    EXPECT_EQ(drives.resolve("D:\\MODULES\\MISC\\TUNE.MOD", host::PathWanted::file, resolved),
              platform::dosError::driveNotReady);
    // The image is dropped with the disc, so a lookup cannot find files of a disc that has left
    // the tray.
    EXPECT_EQ(drive->image(), nullptr);
    drive->closeTray();
    EXPECT_EQ(drives.resolve("D:\\MODULES\\MISC\\TUNE.MOD", host::PathWanted::file, resolved), 0);
    // The reader opens the same image file again: a new disc is told by the tray's movement, not
    // by what is on it.
    EXPECT_EQ(reads, 2) << "another disc came in";

    // An audio disc, or one the library cannot read: not ready, and not read again and again.
    testing_support::TempFolder empty;
    const auto noTable = empty.write("mounts", "");
    host::OpticalDrive unreadable(std::make_unique<FakeDrive>(), "/dev/fakecd", noTable.string(),
                                  [&](const std::string&) {
                                      ++reads;
                                      return std::shared_ptr<host::DiscImage>();
                                  });
    // The count is shared with the first drive, which left it at 2. Zeroed after the constructor,
    // it covers the two ready() calls alone.
    reads = 0;
    EXPECT_FALSE(unreadable.ready());
    EXPECT_FALSE(unreadable.ready());
    // A null image is remembered as an answer too, so the second ready() does not go back to the
    // device.
    EXPECT_EQ(reads, 1);
}

// The disc request ejects, the user swaps the disc, the request closes the tray, and the
// lookup comes next: nothing polls the drive between, yet the lookup reads the new disc.
// The kernel's own media change (a swap by the drive's button) counts as well.
TEST(OpticalDrive, EachEjectCloseAndMediaChangeBringsTheNewDisc) {
    testing_support::TempFolder folder, one, two;
    const auto table = folder.write("mounts", "/dev/sda1 / ext4 rw 0 0\n");
    one.write("MODULES/ONE.MOD", "1");
    two.write("MODULES/TWO.MOD", "2");
    // Two kinds of image, so that the swap also goes from one format to the other and back.
    const std::filesystem::path discs[] = {
        testing_support::makeImage(one.path(), folder.path() / "one.iso", testing_support::ImageKind::rockRidge),
        testing_support::makeImage(two.path(), folder.path() / "two.iso", testing_support::ImageKind::rawCueSheet)};
    // The reader looks at this index when it is called, so changing it swaps the disc without
    // telling the drive.
    int inTray = 0;
    auto control = std::make_unique<FakeDrive>();
    FakeDrive& fake = *control;
    auto drive = std::make_shared<host::OpticalDrive>(
        std::move(control), "/dev/fakecd", table.string(), [&](const std::string&) {
            std::string error;
            return std::shared_ptr<host::DiscImage>(host::DiscImage::openFile(discs[inTray], error));
        });
    host::Drives drives;
    drives.map(3, drive);
    host::ResolvedPath resolved;
    const auto found = [&](const char* path) { return drives.resolve(path, host::PathWanted::file, resolved) == 0; };
    ASSERT_TRUE(found("D:\\MODULES\\ONE.MOD"));

    inTray = 1;
    // The tray does not move here; this flag is the one sign of the swap, and the fake clears it
    // when it is asked.
    fake.changed = true;
    EXPECT_TRUE(found("D:\\MODULES\\TWO.MOD")) << "the kernel saw the disc change";

    // No lookup stands between the eject and the close: one there would see the open tray and
    // could hide a drive that misses the change.
    ASSERT_EQ(drive->eject(), 0);
    inTray = 0;
    ASSERT_EQ(drive->closeTray(), 0);
    EXPECT_TRUE(found("D:\\MODULES\\ONE.MOD")) << "the disc put in while the tray was out";
    // The new disc replaces the old one's files and does not add to them.
    EXPECT_FALSE(found("D:\\MODULES\\TWO.MOD"));
    // Both letters are from the explicit eject and close; neither the lookups nor the kernel's
    // media change sent the drive a command.
    EXPECT_EQ(fake.commands, "EC");
}

TEST(OpticalDrive, AMissingDeviceIsSaidAtOnce) {
    std::string error;
    // The failure comes back as a null pointer, with the device's name in the error text.
    EXPECT_EQ(host::openLinuxCdrom("/dev/no-such-drive", error), nullptr);
    EXPECT_NE(error.find("/dev/no-such-drive"), std::string::npos);
}

}  // namespace
