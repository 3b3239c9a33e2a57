#include "platform/host/text/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// Read whole up to the bound and refused past it, at either side of it: for a small file and
// for one of some hundred KB.
TEST(RegularFile, IsReadWholeUpToItsBoundAndRefusedPastIt) {
    const TempFolder folder;
    const struct {
        size_t size;
        off_t largest;
        bool read;
    } cases[] = {{0, 10, true},   {9, 10, true},          {10, 10, true},
                 {11, 10, false}, {200000, 300000, true}, {300001, 300000, false}};
    for (const auto& c : cases) {
        std::string bytes;
        for (size_t i = 0; i < c.size; ++i) bytes += static_cast<char>('a' + i % 26);
        const auto path = folder.write("file" + std::to_string(c.size), bytes);
        std::string read = "untouched", reason;
        EXPECT_EQ(host::readRegularFile(path, c.largest, read, reason), c.read) << c.size << ": " << reason;
        if (c.read)
            EXPECT_EQ(read, bytes) << c.size;
        else
            EXPECT_NE(reason.find("is larger than"), std::string::npos) << c.size << ": " << reason;
    }
}

// A file of /proc tells no size beforehand: it is read to its end all the same. Its own
// status is there in any root, a chroot's too, where a mount table may not be.
TEST(RegularFile, AFileOfProcIsReadToItsEnd) {
    std::string bytes, reason;
    ASSERT_TRUE(host::readRegularFile("/proc/self/status", 1 << 20, bytes, reason)) << reason;
    EXPECT_NE(bytes.find("\nPid:\t" + std::to_string(getpid()) + "\n"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.back(), '\n') << "read to its end";
}

// A FIFO is never opened: a read of it would wait for a writer that never comes.
TEST(RegularFile, AFifoIsRefusedUnopened) {
    const TempFolder folder;
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes, reason;
    EXPECT_FALSE(host::readRegularFile(fifo, 100, bytes, reason));
    EXPECT_EQ(reason, "is a FIFO, not a file");
}

}  // namespace
