/*
 * Builds small disc images out of temporary folders, opens them through host::DiscImage and
 * compares what comes back with the bytes and names put in. Data goes from a source folder through
 * testing_support::makeImage to an image file, then through openFile or openDevice, and from there
 * either straight out of list or through a DiscChanger on drive D: and the Drives and Files
 * layers. Some tests patch folder records or cut the file short to see how a damaged or crafted
 * disc is answered. The order matters: the source folder has to be filled before makeImage runs,
 * and the image has to be mapped before a path on D: leads to it.
 */
#include "platform/host/cdrom/disc_image.h"

#include <cdio/iso9660.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/host/cdrom/cue_sheet.h"
#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/iso_folder.h"
#include "platform/host/dos_services/drives.h"
#include "platform/host/dos_services/files.h"
#include "platform/platform.h"
#include "tests/support/disc_images.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ImageKind;
using testing_support::TempFolder;

// The length 8 is given because the literal holds a zero byte, at which a plain C string would
// end. The whole is 8 + 5000 + 3 = 5,011 bytes: two full sectors of 2,048 and 915 bytes of a
// third, so a reader that drops the partly filled sector loses the "end" mark.
const std::string moduleBytes = std::string("M.K.\x01\x02\x00\xFF", 8) + std::string(5000, 'q') + "end";
// The rows of kinds spell this name out letter by letter in their DOS paths, so a change of its
// length has to be made there too.
const std::string longName(70, 'L');  // past what Joliet keeps (64)

// One form of image that makeImage can write, with a path that shows the names of that form are
// really the ones in use.
struct Kind {
    const char* what;
    ImageKind kind;
    // A DOS path of a second file that only this kind of names reaches.
    const char* namedOnlyHere;
};

// The primary row asks for a name without a dot, because plain ISO 9660 names store a final "."
// there that has to be trimmed before the lookup can match. The rows with the 70-letter name fail
// if the reader falls back on Joliet or plain names, which are both shorter.
const Kind kinds[] = {
    {"primary names", ImageKind::primaryNames, "D:\\DATA\\NOEXT"},
    {"ISO level 4", ImageKind::level4, "D:\\DATA\\Lower Case.txt"},
    {"Joliet", ImageKind::joliet, "D:\\DATA\\Lower Case.txt"},
    {"Rock Ridge", ImageKind::rockRidge,
     "D:\\DATA\\LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},
    {"MODE1/2352 cue sheet", ImageKind::rawCueSheet,
     "D:\\DATA\\LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},
    {"MODE1/2048 cue sheet", ImageKind::cueSheet2048,
     "D:\\DATA\\LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},
    {"mixed-mode cue sheet", ImageKind::mixedModeCueSheet,
     "D:\\DATA\\LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},
};

// Works from the highest byte down, shifting by eight each time: the bytes 1C 02 00 00 give
// 0x021C, which is 540. The cast to uint8_t is needed where char is signed, since a byte of 0x80
// or more would otherwise set all the higher bits. All four bytes from `at` on must lie inside the
// string.
uint32_t littleEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The names of a folder of the root, sorted; none when it is not there.
std::vector<std::string> sortedNames(host::DiscImage& image, const std::string& folderName) {
    // list takes the chain of folder entries from the root downwards, so an empty chain is the
    // root itself and {folder} is a folder directly in it.
    const std::shared_ptr<const std::vector<host::DiscEntry>> root = image.list({});
    if (root == nullptr) return {};
    for (const host::DiscEntry& folder : *root) {
        // An exact comparison, unlike the drive layer's lookups: the caller has to give the name
        // in the case in which the image shows it.
        if (folder.name != folderName) continue;
        const std::shared_ptr<const std::vector<host::DiscEntry>> entries = image.list({folder});
        if (entries == nullptr) return {};
        std::vector<std::string> names;
        for (const host::DiscEntry& entry : *entries) names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // A folder that is missing and one that cannot be read both come out as an empty list, so a
    // caller that expects names gets a failed comparison and not a crash.
    return {};
}

// Gives each test a fresh source folder, a separate folder for the images made from it, and a DOS
// drive layer to read them through. The two folders are apart so that an image never becomes part
// of the next disc's contents.
class DiscImages : public ::testing::Test {
protected:
    // The files cover what the naming schemes treat differently: a deep path of plain DOS names, a
    // name without an extension, one with a space and small letters, and one too long for Joliet.
    // Tests may add further files before they call makeImage.
    DiscImages() {
        source.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", moduleBytes);
        source.write("DATA/NOEXT", "x");
        source.write("DATA/Lower Case.txt", "x");
        source.write("DATA/" + longName, "x");
    }

    // Drive D: holds the image.
    void load(const std::shared_ptr<host::DiscImage>& image) {
        // Drive numbers count from 0 for A:, so 3 is D:. Tests that loop over several images call
        // this again for each one, and D: then has to mean the latest.
        drives.map(3, std::make_shared<host::DiscChanger>(std::vector<host::Disc>{{{}, image}}));
    }

    // The whole file read through the drive layer.
    uint16_t readThrough(const std::string& dosPath, std::string& bytes) {
        // Returns the DOS error code of the first step that fails, or 0. When the open fails,
        // `bytes` keeps what it held before; when a read fails, it holds what was read up to then.
        // A caller therefore has to check the code as well as the contents.
        int16_t handle = -1;
        uint16_t code = files.open(dosPath, handle);
        if (code != 0) return code;
        uint8_t buffer[700];  // smaller than a sector, so reads cross sector ends
        platform::ByteCount got = 0;
        bytes.clear();
        // The end of the file is a read that succeeds with 0 bytes. For the 5,011 bytes of
        // moduleBytes that is seven reads of 700, one of 111 and one of 0; the third read runs
        // from 1,400 to 2,100 and so crosses the sector end at 2,048.
        while ((code = files.read(handle, buffer, sizeof buffer, got)) == 0 && got > 0)
            bytes.append(reinterpret_cast<char*>(buffer), got);
        // The file is closed after a failed read too, and the result of the close is dropped so
        // that the code of the read is what the caller sees.
        files.close(handle);
        return code;
    }

    // Members are constructed in the order they are declared, and `files` is built from `drives`,
    // so `drives` has to stay above it.
    TempFolder source, images;
    host::Drives drives;
    host::Files files{drives};
};

// Each pass looks at the same disc contents through another kind of image, and the drive layer's
// answers have to be the same for all of them.
TEST_F(DiscImages, EachKindOfNamesReadsTheModuleWithoutRegardToCase) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const fs::path file = testing_support::makeImage(source.path(), images.path() / "disc.iso", kind.kind);
        std::string error;
        std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
        ASSERT_TRUE(image) << error;
        load(image);
        std::string bytes;
        // Every part of this path differs in case from what was written to the source folder, or
        // from the plain upper-case form, so an exact comparison anywhere on the way would fail.
        EXPECT_EQ(readThrough("d:\\modules\\Authors.a-f\\zolvik\\AERODROM.mod", bytes), 0);
        EXPECT_EQ(bytes, moduleBytes);
        EXPECT_EQ(readThrough(kind.namedOnlyHere, bytes), 0);
        EXPECT_EQ(bytes, "x");
        host::ResolvedPath resolved;
        // The error tells which part of the path failed: a missing last part is fileNotFound, a
        // missing folder on the way is pathNotFound, and a folder where a file is wanted is
        // accessDenied.
        EXPECT_EQ(drives.resolve("D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\NONE.MOD", host::PathWanted::file, resolved),
                  platform::dosError::fileNotFound);
        EXPECT_EQ(drives.resolve("D:\\MODULES\\NONE\\AERODROM.MOD", host::PathWanted::file, resolved),
                  platform::dosError::pathNotFound);
        EXPECT_EQ(drives.resolve("D:\\MODULES", host::PathWanted::file, resolved), platform::dosError::accessDenied);
        // The root has no parent, so ".." there ends the lookup with pathNotFound, although the
        // rest of the path does exist below the root.
        EXPECT_EQ(drives.resolve("D:\\..\\..\\MODULES\\AUTHORS.A-F", host::PathWanted::folder, resolved),
                  platform::dosError::pathNotFound);
        // The path read below has no drive letter, so it reaches the module only if D: and this
        // folder are both current. The current directory is left over for the next pass, which is
        // why the lookups at the start of a pass all name the drive and start at the root.
        EXPECT_EQ(drives.changeDirectory("D:\\MODULES\\AUTHORS.A-F"), 0);
        EXPECT_EQ(drives.currentDirectory(), "D:\\MODULES\\AUTHORS.A-F");
        EXPECT_EQ(readThrough("ZOLVIK\\AERODROM.MOD", bytes), 0) << "relative to the current directory";
        // Some kinds leave a sheet and a data file rather than one image. Removing the whole
        // folder clears both before the next kind is written under the same name; the folder
        // itself then has to be made again.
        fs::remove_all(images.path());
        fs::create_directories(images.path());
    }
}

TEST_F(DiscImages, RockRidgeNamesComeBeforeJolietAndPrimaryNamesAreTrimmed) {
    const fs::path file = testing_support::makeImage(source.path(), images.path() / "disc.iso", ImageKind::rockRidge);
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
    ASSERT_TRUE(image) << error;
    // All 70 letters are there, where Joliet could give 64 at most, so these are Rock Ridge names.
    // The long name sorts first because its second letter "L" comes before the "o" of "Lower".
    EXPECT_EQ(sortedNames(*image, "DATA"), (std::vector<std::string>{longName, "Lower Case.txt", "NOEXT"}));

    const fs::path plain =
        testing_support::makeImage(source.path(), images.path() / "plain.iso", ImageKind::primaryNames);
    image = host::DiscImage::openFile(plain, error);
    ASSERT_TRUE(image) << error;
    // Plain names are upper case, with eight letters before the dot: "Lower Case.txt" becomes
    // "LOWER CA.TXT" with its space kept, and the 70 letters shrink to eight.
    EXPECT_EQ(sortedNames(*image, "DATA"), (std::vector<std::string>{"LLLLLLLL", "LOWER CA.TXT", "NOEXT"}))
        << "no \";1\", no final \".\"";
}

// The optical drive's way in (the library's device reading) tried on a .cue/.bin pair,
// which the library's cue sheet driver reads as it would a drive.
TEST_F(DiscImages, TheDeviceReaderReadsTheSameFiles) {
    const fs::path cue = testing_support::makeImage(source.path(), images.path() / "disc.iso", ImageKind::rawCueSheet);
    std::string error;
    // openDevice is given the sheet's path where a drive's device name would stand, so this way of
    // reading can be tested on a machine without an optical drive.
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openDevice(cue.string(), error, true);
    ASSERT_TRUE(image) << error;
    load(image);
    std::string bytes;
    EXPECT_EQ(readThrough("D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD", bytes), 0);
    EXPECT_EQ(bytes, moduleBytes);
}

// Some rippers trim the writer's padding: the last file then ends in the image's last
// sector, and it reads whole in every form an image comes in.
TEST_F(DiscImages, AFileThatEndsInTheLastSectorReadsWhole) {
    // The fixture's source folder is not used here, because its other files could be written
    // behind the module and the module would then not end the image.
    TempFolder disc;
    // The only file, so the last one written; its last sector is partly filled.
    const std::string lastBytes = moduleBytes + std::string(3 * 2048, 'z');
    // The length is 5,011 + 6,144 = 11,155 bytes: five full sectors and 915 bytes of a sixth.
    disc.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", lastBytes);
    // Writes a TOC file beside the cue sheet that names the same data file by its full path; a TOC
    // with a relative name is refused, as OtherSheetFormsAreReadOrRefusedByName shows. The stream
    // is a temporary that closes at the end of its statement, so the text is on disk before the
    // path is returned.
    const auto toc = [&](const fs::path& cue) {
        fs::path file = cue;
        file.replace_extension(".toc");
        std::ofstream(file) << "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"" << (cue.parent_path() / "disc.bin").string()
                            << "\"\n";
        return file;
    };
    const struct {
        const char* what;
        ImageKind kind;
        std::function<fs::path(const fs::path&)> sheet;  // what is opened instead of what was made
        bool asDevice;
    } forms[] = {
        {"Rock Ridge ISO", ImageKind::rockRidge, nullptr, false},
        {"plain-names ISO", ImageKind::primaryNames, nullptr, false},
        {"Joliet ISO", ImageKind::joliet, nullptr, false},
        {"ISO level 4", ImageKind::level4, nullptr, false},
        {"MODE1/2048 cue sheet", ImageKind::cueSheet2048, nullptr, false},
        {"MODE1/2352 cue sheet", ImageKind::rawCueSheet, nullptr, false},
        {"cdrdao TOC of raw sectors", ImageKind::rawCueSheet, toc, false},
        {"MODE1/2352 cue sheet read as a drive", ImageKind::rawCueSheet, nullptr, true},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        fs::path file = testing_support::makeImage(disc.path(), images.path() / "disc.iso", form.kind, true);
        if (form.sheet) file = form.sheet(file);
        // `data` is the file that holds the sectors: the ISO file itself, or the .bin file beside
        // a .cue or .toc sheet.
        fs::path data = file;
        if (data.extension() != ".iso") data.replace_extension(".bin");
        std::string error;
        std::shared_ptr<host::DiscImage> image = form.asDevice ? host::DiscImage::openDevice(file.string(), error, true)
                                                               : host::DiscImage::openFile(file, error);
        ASSERT_TRUE(image) << error;
        load(image);
        host::ResolvedPath resolved;
        ASSERT_EQ(drives.resolve("D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD", host::PathWanted::file, resolved),
                  0);
        // The bytes one sector takes in the data file. A raw sector is stored as 2,352 bytes, of
        // which 2,048 are file data; ISO files and MODE1/2048 images store the 2,048 alone.
        const uint64_t frame = data.extension() == ".iso" || form.kind == ImageKind::cueSheet2048 ? 2048 : 2352;
        // Checks that the case is really the one meant, with no padding behind the file. The
        // length is rounded up to whole sectors, (11,155 + 2,047) / 2,048 = 6, so a file that
        // starts at sector 30 would need an image of 36 sectors: 73,728 bytes plain or 84,672 raw.
        EXPECT_EQ((resolved.imageEntry.sector + (lastBytes.size() + 2047) / 2048) * frame, fs::file_size(data))
            << "the file's last sector is the image's";
        std::string bytes;
        EXPECT_EQ(readThrough("D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD", bytes), 0);
        EXPECT_EQ(bytes, lastBytes);
        fs::remove_all(images.path());
        fs::create_directories(images.path());
    }
}

// The bytes this process has read through read() and pread() so far.
uint64_t bytesReadSoFar() {
    // The kernel writes this file as pairs of a name with its colon and a number, which the loop
    // reads two at a time. The rchar count includes reads answered from the page cache, so the
    // result does not depend on what is cached. It covers the whole process since its start, so
    // only the difference of two calls means anything.
    std::ifstream io("/proc/self/io");
    std::string field;
    uint64_t value = 0;
    while (io >> field >> value)
        if (field == "rchar:") return value;
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

TEST_F(DiscImages, OnlyTheSectorsNeededAreReadFromALargeImage) {
    // A 650 MB sparse image, of which opening it and reading one module must read a few
    // sectors only.
    const fs::path file = testing_support::makeImage(source.path(), images.path() / "disc.iso", ImageKind::rockRidge);
    // The added length is a hole that takes no disk space but can be read as zeros, so code that
    // went through the whole image would show up in the count.
    fs::resize_file(file, 650ull << 20);
    // Taken after makeImage and the resize, so that reads done while the image was being made are
    // not charged to DiscImage.
    const uint64_t before = bytesReadSoFar();
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
    ASSERT_TRUE(image) << error;
    load(image);
    std::string bytes;
    EXPECT_EQ(readThrough("D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD", bytes), 0);
    EXPECT_EQ(bytes, moduleBytes);
    // The limit is 4,194,304 bytes, well under one percent of the image. It leaves room for
    // buffered reading ahead but not for a scan of the disc.
    EXPECT_LT(bytesReadSoFar() - before, 4u << 20);
}

TEST_F(DiscImages, ASectorThatCannotBeReadLaterIsADriveNotReady) {
    // 1,048,576 bytes fill 512 sectors, far more than what may still sit in a buffer from before
    // the cut.
    source.write("MODULES/AUTHORS.A-F/ZOLVIK/BIG.MOD", std::string(1 << 20, 'b'));
    const fs::path file = testing_support::makeImage(source.path(), images.path() / "disc.iso", ImageKind::rockRidge);
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
    ASSERT_TRUE(image) << error;
    load(image);
    // The image loses its end after the start-up checks: most of the module's sectors
    // are gone (more than the library keeps in its buffer).
    fs::resize_file(file, 18 * 2048);
    std::string bytes;
    // The cut leaves sectors 0 to 17, which is little more than the volume descriptors that start
    // at sector 16. Whether the failure comes while the path is looked up or while the file is
    // read, it has to be reported as the drive not being ready, not as a missing file or a short
    // one.
    EXPECT_EQ(readThrough("D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\BIG.MOD", bytes), platform::dosError::driveNotReady);
}

// The sheets and images people have beside cue sheets: a cdrdao TOC of raw sectors is read
// through the library; what it would misread, and Nero images, are refused by name.
TEST_F(DiscImages, OtherSheetFormsAreReadOrRefusedByName) {
    // The two images stay in the folder for all the cases, whose sheets refer to them as raw.bin
    // and plain.iso.
    const fs::path cue = testing_support::makeImage(source.path(), images.path() / "raw.iso", ImageKind::rawCueSheet);
    const fs::path iso = testing_support::makeImage(source.path(), images.path() / "plain.iso", ImageKind::rockRidge);
    std::string nero = testing_support::contentOf(iso).substr(0, 20 * 2048);
    // Sector 16 starts with a type byte and then the five letters "CD001" that mark an ISO 9660
    // volume. Overwriting exactly those five keeps every later offset where it was.
    nero.replace(16 * 2048 + 1, 5, "XXXXX");  // no volume where an ISO file has it
    // A Nero image is known by its last twelve bytes: the letters NER5 and an eight-byte offset.
    // The length is given because the zeros would otherwise end the string.
    nero += std::string("NER5\0\0\0\0\0\0\0\0", 12);
    // Opening a FIFO for reading waits until somebody writes to it. Nobody does here, so a reader
    // that opened the named file without first looking at what it is would hang the test.
    const fs::path fifo = images.path() / "fifo.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string raw = (images.path() / "raw.bin").string();
    const struct {
        const char* what;
        std::string file, contents;
        // Holds only the start of the expected message, because the rest may name the file or give
        // details.
        const char* refusal;    // null: read
        std::string note = "";  // how it was read, when not as the sheet says
    } cases[] = {
        {"TOC of raw sectors", "raw.toc", "CD_ROM\n\n// data\nTRACK MODE1_RAW\nDATAFILE \"" + raw + "\"\n", nullptr},
        {"TOC naming a FIFO", "fifo.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"" + fifo.string() + "\"\n",
         "the cdrdao TOC file "},
        {"TOC naming a FIFO after its data file", "fifo2.toc",
         "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"" + raw + "\"\nTRACK AUDIO\nFILE \"" + fifo.string() + "\" 0\n",
         "the cdrdao TOC file "},
        {"cue sheet naming its file in capitals", "upper.cue",
         "FILE \"RAW.BIN\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n", nullptr,
         "the cue sheet names \"RAW.BIN\": read " + raw + ", its name without regard to case"},
        {"cue sheet naming a Windows path", "windows.cue",
         "FILE \"C:\\Rips\\Raw.Bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n", nullptr,
         "the cue sheet names \"C:\\Rips\\Raw.Bin\", a path of another system: read " + raw +
             ", the file of its last part beside the cue sheet"},
        {"cue sheet naming a path of another system that is not beside it", "elsewhere.cue",
         "FILE \"C:\\Rips\\other.bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n", "the cue sheet "},
        {"cue sheet of MODE1/2048 over raw sectors", "mode.cue",
         "FILE \"raw.bin\" BINARY\n TRACK 01 MODE1/2048\n INDEX 01 00:00:00\n", nullptr,
         "the cue sheet says MODE1/2048, but raw.bin holds raw 2352-byte sectors (MODE1/2352): read as such"},
        {"cue sheet of MODE1/2352 over 2048-byte sectors", "plainmode.cue",
         "FILE \"plain.iso\" BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:00\n", nullptr,
         "the cue sheet says MODE1/2352, but plain.iso holds 2048-byte sectors (MODE1/2048): read as such"},
        {"TOC naming its file relative to it", "relative.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"raw.bin\"\n",
         "a cdrdao TOC file, which is read only when"},
        {"cue sheet with a byte-order mark and CR line ends", "bom.cue",
         "\xEF\xBB\xBF"
         "FILE \"raw.bin\" BINARY\r  TRACK 01 MODE1/2352\r    INDEX 01 00:00:00\r",
         nullptr},
        {"TOC of 2048-byte sectors", "plain.toc", "CD_ROM\nTRACK MODE1\nDATAFILE \"plain.iso\"\n",
         "a cdrdao TOC file, which is read only when"},
        {"TOC of audio", "audio.toc", "CD_DA\nTRACK AUDIO\nFILE \"raw.bin\" 0\n",
         "a cdrdao TOC file, which is read only when"},
        {"Nero image", "disc.nrg", nero, "a Nero NRG image, which is not read"},
    };
    ASSERT_TRUE(fs::exists(cue));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = images.path() / c.file;
        // The temporary stream closes at the end of this statement, so the contents are complete
        // when openFile reads them.
        std::ofstream(file, std::ios::binary) << c.contents;
        std::string error;
        std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(image);
            // rfind with position 0 can match only at the start, so this tests that the message
            // begins with the given text.
            EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos);
            continue;
        }
        ASSERT_TRUE(image) << error;
        // An exact comparison, so a sheet followed as it stands must leave the note empty: a
        // needless remark fails the case as well as a missing one.
        EXPECT_EQ(image->readingNote(), c.note);
        load(image);
        std::string bytes;
        EXPECT_EQ(readThrough("D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD", bytes), 0);
        EXPECT_EQ(bytes, moduleBytes);
    }
}

// A folder record may claim up to 4 GB; a real folder is a few hundred KB. The root that
// claims more is refused at start, a folder deeper down when it is looked into.
TEST_F(DiscImages, AFolderClaimingMoreThanAFolderHoldsIsRefused) {
    const fs::path file =
        testing_support::makeImage(source.path(), images.path() / "disc.iso", ImageKind::primaryNames);
    std::string bytes = testing_support::contentOf(file);
    // A folder record holds its size twice, low byte first at offsets 10 to 13 and high byte first
    // at 14 to 17, and both copies are set so that they agree. 600 MB is 0x25800000, written as 00
    // 00 80 25 and then 25 80 00 00.
    const auto claim = [&](size_t record, uint32_t size) {
        for (int i = 0; i < 4; ++i) {
            bytes[record + 10 + i] = static_cast<char>(size >> (8 * i));
            bytes[record + 17 - i] = static_cast<char>(size >> (8 * i));
        }
    };
    const uint32_t claimed = 600u << 20;
    // The primary volume descriptor is sector 16, and the root's folder record lies 156 bytes into
    // it, at byte 32,924 of the image.
    const size_t rootRecord = 16 * 2048 + 156;
    // Kept so that the second half can start from an intact image and spoil one deeper folder
    // only.
    const std::string good = bytes;
    claim(rootRecord, claimed);
    std::ofstream(file, std::ios::binary) << bytes;
    fs::resize_file(file, 700ull << 20);  // sparse: the claim lies inside the image
    std::string error;
    EXPECT_FALSE(host::DiscImage::openFile(file, error));
    EXPECT_EQ(error, "a folder record claims 629145600 bytes, more than a folder holds: " + file.string());

    // MODULES, in the root's folder.
    bytes = good;
    // Takes the two low bytes of the sector number, which is enough for an image of fewer than
    // 65,536 sectors such as this one.
    const uint32_t rootSector =
        static_cast<uint8_t>(bytes[rootRecord + 2]) | static_cast<uint8_t>(bytes[rootRecord + 3]) << 8;
    size_t record = rootSector * 2048;
    // A record's first byte is its length, which leads to the next record, and a zero there means
    // that no more follow in the sector. The name starts at offset 33. If MODULES is not found the
    // walk stops on the zero, which the assertion below catches before anything is overwritten.
    while (bytes[record] != 0 && bytes.compare(record + 33, 7, "MODULES") != 0)
        record += static_cast<uint8_t>(bytes[record]);
    ASSERT_NE(bytes[record], 0);
    claim(record, claimed);
    std::ofstream(file, std::ios::binary) << bytes;
    // Writing the file anew cut it back to its real length, so it has to be stretched again for
    // the claimed size to lie inside it.
    fs::resize_file(file, 700ull << 20);
    // Opening succeeds this time because the root's own record is intact; the bad claim is met
    // only when a path leads through MODULES.
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
    ASSERT_TRUE(image) << error;
    load(image);
    std::string read;
    EXPECT_EQ(readThrough("D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD", read), platform::dosError::driveNotReady);
    EXPECT_EQ(readThrough("D:\\DATA\\NOEXT", read), 0) << "the rest of the disc is read";
}

// What libiso9660 lists of a folder path ("/A/B/"), by the names of the kind given: the
// reference our reader is held to.
std::vector<host::DiscEntry> libraryListing(const fs::path& file, const std::string& path, host::FolderNames names) {
    // Opens and closes the image on every call, so nothing is carried over between folders. An
    // image that cannot be opened gives an empty list, which then differs from what our reader
    // found.
    std::vector<host::DiscEntry> entries;
    // Joliet keeps its names in a folder tree of its own, so the library has to be told when to
    // use that one; for the other kinds it is kept out.
    iso9660_t* iso =
        iso9660_open_ext(file.c_str(), names == host::FolderNames::joliet ? ISO_EXTENSION_JOLIET : ISO_EXTENSION_NONE);
    if (iso == nullptr) return entries;
    if (CdioList_t* listing = iso9660_ifs_readdir(iso, path.c_str())) {
        for (CdioListNode_t* node = _cdio_list_begin(listing); node != nullptr; node = _cdio_list_node_next(node)) {
            const iso9660_stat_t* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
            const std::string name = stat->filename;
            // The entries for the folder itself and its parent, and symbolic links, are left out
            // so that the two lists can be compared entry by entry.
            if (name == "." || name == ".." || stat->rr.psz_symlink != nullptr) continue;
            host::DiscEntry entry;
            // The library hands over plain names with their version suffix, so they are trimmed
            // here with the host's own function. What that trimming should give is held by the
            // literal names in RockRidgeNamesComeBeforeJolietAndPrimaryNamesAreTrimmed.
            entry.name = names == host::FolderNames::primary ? host::trimmedPrimaryName(name) : name;
            entry.folder = stat->type == iso9660_stat_s::_STAT_DIR;
            entry.sector = static_cast<uint32_t>(stat->lsn);
            entry.size = stat->size;
            entries.push_back(entry);
        }
        // The names were copied into the entries, so the library's list can be freed at once.
        iso9660_filelist_free(listing);
    }
    iso9660_close(iso);
    return entries;
}

// Our folder reader, which every image form uses, against the library's: the same entries,
// by the same names, for each kind of names, in a folder of several sectors. One difference
// is ours: a Rock Ridge name that goes on in a continuation area, which the library (2.1)
// cuts at the end of the record.
TEST_F(DiscImages, OurFolderReaderListsWhatTheLibraryLists) {
    for (int i = 0; i < 300; ++i) source.write("MANY/Module number " + std::to_string(i) + ".mod", "m");
    // A Rock Ridge name too long for its record goes on in a continuation area; a letter
    // outside ASCII is two bytes of UTF-8, and one UCS-2 code in Joliet.
    source.write("DATA/" + std::string(240, 'N'), "x");
    source.write("DATA/Ch\xC3\xA2teau d'eau.txt", "x");
    const struct {
        const char* what;
        ImageKind kind;
        host::FolderNames names;
    } cases[] = {{"primary names", ImageKind::primaryNames, host::FolderNames::primary},
                 {"ISO level 4", ImageKind::level4, host::FolderNames::primary},
                 {"Joliet", ImageKind::joliet, host::FolderNames::joliet},
                 {"Rock Ridge", ImageKind::rockRidge, host::FolderNames::rockRidge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = testing_support::makeImage(source.path(), images.path() / "disc.iso", c.kind);
        const std::string bytes = testing_support::contentOf(file);
        std::string error;
        std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
        ASSERT_TRUE(image) << error;
        // Serves sectors from the copy in memory, so readIsoFolder is tested apart from DiscImage.
        // A sector that is not wholly inside the image is reported as unreadable, and the offsets
        // are computed in 64 bits.
        const host::SectorReader read = [&](uint32_t sector, uint8_t* data) {
            if ((sector + 1) * 2048ull > bytes.size()) return false;
            std::memcpy(data, bytes.data() + sector * 2048ull, 2048);
            return true;
        };
        // The root of the tree whose names are shown: Joliet's in the supplementary
        // descriptor (sector 17 here), the others' in the primary one.
        const size_t descriptor = (c.names == host::FolderNames::joliet ? 17 : 16) * 2048;
        host::DiscEntry root;
        root.sector = littleEndian32(bytes, descriptor + 156 + 2);
        root.size = littleEndian32(bytes, descriptor + 156 + 10);
        const std::string continued(240, 'N');
        // Turns each entry into a line of name, sector and size, with a slash for a folder, and
        // sorts them, since the order of the two lists is not what is compared. Names that begin
        // with 100 Ns are left out because the library cuts them; a form that shortens the name
        // below that, such as Joliet or the plain names, stays in the comparison.
        const auto sorted = [&](const std::vector<host::DiscEntry>& entries) {
            std::vector<std::string> shown;
            for (const host::DiscEntry& entry : entries)
                if (entry.name.rfind(continued.substr(0, 100), 0) != 0)
                    shown.push_back(entry.name + (entry.folder ? "/ " : " ") + std::to_string(entry.sector) + " " +
                                    std::to_string(entry.size));
            std::sort(shown.begin(), shown.end());
            return shown;
        };
        std::vector<host::DiscEntry> ours;
        ASSERT_TRUE(host::readIsoFolder(read, root.sector, root.size, c.names, ours));
        const std::vector<host::DiscEntry> theirs = libraryListing(file, "/", c.names);
        EXPECT_EQ(sorted(ours), sorted(theirs));
        const std::shared_ptr<const std::vector<host::DiscEntry>> listed = image->list({});
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(sorted(*listed), sorted(ours)) << "what the image lists";
        int folders = 0;
        for (const host::DiscEntry& folder : theirs) {
            if (!folder.folder) continue;
            ++folders;
            // The same vector is passed for every folder, so the comparison also requires
            // readIsoFolder to replace the earlier entries and not add to them.
            ASSERT_TRUE(host::readIsoFolder(read, folder.sector, folder.size, c.names, ours));
            EXPECT_EQ(sorted(ours), sorted(libraryListing(file, "/" + folder.name + "/", c.names))) << folder.name;
            // The long name was left out of the comparison, so its full 240 letters are checked
            // here, in the one kind of names where our reader joins the continuation.
            if (folder.name == "DATA" && c.names == host::FolderNames::rockRidge) {
                EXPECT_TRUE(std::any_of(ours.begin(), ours.end(),
                                        [&](const host::DiscEntry& entry) { return entry.name == continued; }));
            }
            if (folder.name == "MANY") {
                // Makes sure the folder really fills more than four sectors. A folder record never
                // crosses a sector end, so the reader has to pass over the unused rest of one
                // sector to find the records in the next.
                EXPECT_GT(folder.size, 2048u * 4);
            }
        }
        // MODULES, DATA and MANY. Without this count a listing with no folders would pass the loop
        // with nothing compared.
        EXPECT_EQ(folders, 3);
        fs::remove(file);
    }
}

// What --check warns of: names the plain ISO 9660 names do not hold, which DOS and DOSBox
// read. genisoimage without relaxed names makes the "-" of a folder name "_" there; a folder
// counts once for all it holds, and a folder whose plain name is the same is looked into.
TEST(PlainNames, NamesThatDosDoesNotSeeAreCounted) {
    TempFolder disc, same, images;
    disc.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", "a");
    disc.write("MODULES/AUTHORS.A-F/KIVEL/CLOCKWIS.MOD", "b");
    disc.write("MODULES/MISC/CHIPTUNE.A-F/TUNE.MOD", "c");
    disc.write("MODULES/MISC/FUNK/GROOVE.MOD", "d");
    same.write("MODULES/MISC/FUNK/GROOVE.MOD", "d");
    const struct {
        const char* what;
        // A reference to one of the folders above, which have to outlive the table.
        const TempFolder& source;
        ImageKind kind;
        size_t count;
    } cases[] = {
        {"Rock Ridge", disc, ImageKind::rockRidge, 2},
        {"Joliet", disc, ImageKind::joliet, 2},
        {"MODE1/2352 cue sheet", disc, ImageKind::rawCueSheet, 2},
        {"plain names only", disc, ImageKind::primaryNames, 0},
        {"Rock Ridge, every name plain already", same, ImageKind::rockRidge, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(
            testing_support::makeImage(c.source.path(), images.path() / "disc.iso", c.kind), error);
        ASSERT_TRUE(image) << error;
        std::vector<std::string> examples;
        // The limit applies to the examples only; the return value counts every name that differs.
        // Both names counted here are folders with "-" in them, and the modules below them add
        // nothing.
        EXPECT_EQ(image->namesUnlikePlainNames(examples, 5), c.count);
        std::sort(examples.begin(), examples.end());
        if (c.count == 2) {
            EXPECT_EQ(examples, (std::vector<std::string>{"MODULES/AUTHORS.A-F", "MODULES/MISC/CHIPTUNE.A-F"}));
            // The vector still holds two examples from the call above, so a size of 1 shows both
            // that the limit is kept and that earlier contents are dropped.
            EXPECT_EQ(image->namesUnlikePlainNames(examples, 1), 2u);
            EXPECT_EQ(examples.size(), 1u);
        } else {
            EXPECT_TRUE(examples.empty());
        }
    }
}

// Only the text is read: "/f" need not exist, and the file named in the sheet is simply joined to
// it. Audio tracks before the data track are accepted when they lie in a file of their own, so
// that the data begins its file. A data track that starts at 04:00:00, behind audio in the same
// file, is refused.
TEST(CueSheet, FirstDataTrack) {
    const struct {
        const char* text;
        bool read;
        unsigned sectorSize;
        const char* file;
    } cases[] = {
        {"FILE \"a b.bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n", true, 2352, "/f/a b.bin"},
        {"REM x\nFILE disc.iso BINARY\n TRACK 1 MODE1/2048\n INDEX 00 00:00:00\n INDEX 01 00:00:00\n", true, 2048,
         "/f/disc.iso"},
        {"FILE \"d.bin\" BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:00\n TRACK 02 AUDIO\n INDEX 01 10:00:00\n", true,
         2352, "/f/d.bin"},
        {"FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\nFILE \"d.bin\" BINARY\n TRACK 02 MODE1/2352\n"
         " INDEX 01 00:00:00\n",
         true, 2352, "/f/d.bin"},
        {"FILE \"d.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n TRACK 02 MODE1/2352\n INDEX 01 04:00:00\n",
         false, 0, ""},
        {"FILE \"d.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n", false, 0, ""},
        {"TRACK 01 MODE1/2352\n", false, 0, ""},
        {"just some text\n", false, 0, ""},
        {"FILE \"d.bin\x01\" BINARY\n", false, 0, ""},
        {"\xEF\xBB\xBF"
         "FILE \"d.bin\" BINARY\r\n TRACK 01 MODE1/2352\r\n INDEX 01 00:00:00\r\n",
         true, 2352, "/f/d.bin"},
        {"FILE \"d.bin\" BINARY\r TRACK 01 MODE1/2048\r INDEX 01 00:00:00\r", true, 2048, "/f/d.bin"},
    };
    for (const auto& c : cases) {
        host::DataTrack track;
        std::string error;
        EXPECT_EQ(host::readCueSheet(c.text, "/f", track, error), c.read) << c.text;
        if (!c.read) {
            // A refusal has to come with a reason in `error`.
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(track.sectorSize, c.sectorSize) << c.text;
        EXPECT_EQ(track.file, c.file) << c.text;
    }
}

}  // namespace

namespace {

// A folder whose record points back at the root: paths through it go round and round, and
// every lookup still ends.
TEST_F(DiscImages, AFolderLoopLeadsNowhereForEver) {
    source.write("A/B/FILE.TXT", "x");
    const fs::path file =
        testing_support::makeImage(source.path(), images.path() / "loop.iso", ImageKind::primaryNames);
    std::string bytes = testing_support::contentOf(file);
    std::string error;
    // The intact image is opened first, only to learn from its own listing in which sector A's
    // folder lies.
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
    ASSERT_TRUE(image) << error;
    const std::shared_ptr<const std::vector<host::DiscEntry>> root = image->list({});
    ASSERT_NE(root, nullptr);
    const auto a = std::find_if(root->begin(), root->end(), [](const host::DiscEntry& e) { return e.name == "A"; });
    ASSERT_NE(a, root->end());
    const uint32_t rootSector = littleEndian32(bytes, 16 * 2048 + 156 + 2);
    // B's record in A's folder: length of name at 32, the name at 33, extent at 2.
    size_t record = a->sector * 2048;
    const size_t end = record + 2048;
    // The entries for the folder itself and its parent also have names of length 1, but those are
    // the bytes 0 and 1, so the letter has to be compared too. The search stays within the first
    // sector of A's folder, which holds B alone besides those two.
    while (record < end && bytes[record] != 0 && !(bytes[record + 32] == 1 && bytes[record + 33] == 'B'))
        record += static_cast<uint8_t>(bytes[record]);
    ASSERT_TRUE(record < end && bytes[record] != 0);
    for (int i = 0; i < 4; ++i) {
        // The sector number is stored twice as well, low byte first at offsets 2 to 5 and high
        // byte first at 6 to 9. The size in the record can stay, because both B's folder and the
        // root fit in one sector.
        bytes[record + 2 + i] = static_cast<char>(rootSector >> (8 * i));
        bytes[record + 9 - i] = static_cast<char>(rootSector >> (8 * i));
    }
    std::ofstream(file, std::ios::binary) << bytes;

    image = host::DiscImage::openFile(file, error);
    ASSERT_TRUE(image) << error;
    load(image);
    host::ResolvedPath resolved;
    // Every pair A\B leads back to the root, so eight parts make four rounds. The lookup succeeds
    // and ends because the path ends: a folder met before is not an error.
    EXPECT_EQ(drives.resolve("D:\\A\\B\\A\\B\\A\\B\\A\\B", host::PathWanted::folder, resolved), 0);
    // FILE.TXT lies in the real folder B, which no record leads to any more. After two rounds the
    // lookup is in the root, where no such file exists.
    EXPECT_EQ(drives.resolve("D:\\A\\B\\A\\B\\FILE.TXT", host::PathWanted::file, resolved),
              platform::dosError::fileNotFound);
}

}  // namespace

namespace {

// Folders a crafted image may hold: one large folder that many records point at, many
// large folders, names that DOS reads otherwise by the thousand. What they cost stays
// bounded, and what is listed stays right.
class HostileFolders : public ::testing::Test {
protected:
    // MODULES/AUTHORS/BIG holding the files named, and `aliases` empty folders ALIASnnn
    // beside it whose records are then made to point at BIG.
    std::shared_ptr<host::DiscImage> aliasedImage(const std::vector<std::string>& names, int aliases) {
        // The files are empty: these tests measure folder listings, and contents would only make
        // the images larger.
        for (const std::string& name : names) source.write("MODULES/AUTHORS/BIG/" + name, "");
        for (int i = 0; i < aliases; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "ALIAS%03d", i);
            std::filesystem::create_directories(source.path() / "MODULES/AUTHORS" / name);
        }
        const fs::path file =
            testing_support::makeImage(source.path(), images.path() / "disc.iso", ImageKind::rockRidge);
        // The return value is compared with the number of aliases, so a record that was missed
        // fails here and does not weaken the test unnoticed.
        EXPECT_EQ(testing_support::pointFoldersAt(file, "MODULES/AUTHORS", "ALIAS", "BIG"), aliases);
        std::string error;
        std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(file, error);
        // An ASSERT cannot be used in a function that returns a value, so a null image is returned
        // and the tests assert on it themselves.
        EXPECT_TRUE(image) << error;
        return image;
    }

    // The folders from the root down to the path's last ("MODULES/AUTHORS").
    static std::vector<host::DiscEntry> folders(host::DiscImage& image, const std::string& path) {
        // Grows the chain one folder at a time: `found` is both the result and what list needs to
        // reach the next level. An empty result is at the same time the chain of the root, so
        // callers check the chain or the listing they get with it.
        std::vector<host::DiscEntry> found;
        for (size_t from = 0; from < path.size();) {
            // For the last part find gives npos, the largest value, and min turns it into the end
            // of the path.
            const size_t end = std::min(path.find('/', from), path.size());
            const auto listing = image.list(found);
            const host::DiscEntry* entry =
                listing ? host::DiscImage::find(*listing, path.substr(from, end - from)) : nullptr;
            if (entry == nullptr) return {};
            // `entry` points into the listing, so it is copied while `listing` still holds it.
            found.push_back(*entry);
            from = end + 1;
        }
        return found;
    }

    // Gives the names for 1 to `count`; the form must take exactly one int. "F%05d.MOD" with 400
    // runs from F00001.MOD to F00400.MOD.
    static std::vector<std::string> numbered(const char* form, int count) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, form, i);
            names.push_back(name);
        }
        return names;
    }

    TempFolder source, images;
};

TEST_F(HostileFolders, EveryRecordOfOneFolderSharesItsListing) {
    std::shared_ptr<host::DiscImage> image = aliasedImage(numbered("F%05d.MOD", 5000), 100);
    ASSERT_TRUE(image);
    const auto big = image->list(folders(*image, "MODULES/AUTHORS/BIG"));
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->size(), 5000u);
    // Measured after the root, MODULES, AUTHORS and BIG have been listed, so the lookups below
    // need no other listing than those.
    const size_t held = image->listingBytes();
    host::Drives drives;
    drives.map(3, std::make_shared<host::DiscChanger>(std::vector<host::Disc>{{{}, image}}));
    for (int i = 0; i < 100; ++i) {
        char alias[64];
        std::snprintf(alias, sizeof alias, "MODULES/AUTHORS/ALIAS%03d", i);
        // Compares the shared pointers, not the entries: every alias has to give the very same
        // listing object.
        EXPECT_EQ(image->list(folders(*image, alias)), big) << alias;
        host::ResolvedPath resolved;
        // Asks for another file through each alias, from F00001.MOD up to F04951.MOD, which is
        // still within the 5,000.
        std::snprintf(alias, sizeof alias, "D:\\MODULES\\AUTHORS\\ALIAS%03d\\F%05d.MOD", i, 50 * i + 1);
        EXPECT_EQ(drives.resolve(alias, host::PathWanted::file, resolved), 0) << alias;
    }
    EXPECT_EQ(image->listingBytes(), held) << "nothing more is held for the other records";
}

TEST_F(HostileFolders, TheListingsKeptStayWithinTheirBound) {
    for (int folder = 0; folder < 20; ++folder)
        for (const std::string& name : numbered("F%05d.MOD", 400))
            source.write("MANY/FOLDER" + std::to_string(folder) + "/" + name, "");
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(
        testing_support::makeImage(source.path(), images.path() / "disc.iso", ImageKind::rockRidge), error);
    ASSERT_TRUE(image) << error;
    const auto first = image->list(folders(*image, "MANY/FOLDER0"));
    ASSERT_NE(first, nullptr);
    // Room for three such listings and the small ones on the way.
    const size_t bound = image->listingBytes() * 3 + 4096;
    image->keepListingsUpTo(bound);
    // Twenty listings do not fit, so some are let go during the first round. The second round asks
    // for them again and shows that they come back complete.
    for (int round = 0; round < 2; ++round)
        for (int folder = 0; folder < 20; ++folder) {
            const std::string path = "MANY/FOLDER" + std::to_string(folder);
            const auto listing = image->list(folders(*image, path));
            ASSERT_NE(listing, nullptr) << path;
            EXPECT_EQ(listing->size(), 400u) << path;
            EXPECT_NE(host::DiscImage::find(*listing, "F00400.MOD"), nullptr) << path;
            EXPECT_LE(image->listingBytes(), bound) << path;
        }
    // `first` shares ownership of its listing, so its entries outlive their removal from what the
    // image keeps.
    EXPECT_EQ(first->size(), 400u) << "a listing let go stays whole for whoever holds it";
}

// What the listings are counted for is what they take: many small ones, as a crafted image
// of empty folders makes, included.
TEST_F(HostileFolders, TheListingsAreCountedForWhatTheyTake) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "mallinfo2 does not count the sanitizer's allocations";
#endif
    for (const std::string& name : numbered("D%04d", 3000))
        std::filesystem::create_directories(source.path() / "MANY" / name);
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(
        testing_support::makeImage(source.path(), images.path() / "disc.iso", ImageKind::rockRidge), error);
    ASSERT_TRUE(image) << error;
    const std::vector<host::DiscEntry> many = folders(*image, "MANY");
    ASSERT_EQ(many.size(), 1u);
    // A copy, made before the measuring starts, so that neither it nor the listing of MANY counts
    // in the difference.
    const std::vector<host::DiscEntry> entries = *image->list(many);
    ASSERT_EQ(entries.size(), 3000u);
    const size_t countedBefore = image->listingBytes();
    // uordblks is the number of bytes that malloc has handed out and not got back, and so includes
    // its own overhead for each small block.
    const size_t heldBefore = mallinfo2().uordblks;
    for (const host::DiscEntry& entry : entries) ASSERT_NE(image->list({many[0], entry}), nullptr);
    const size_t held = mallinfo2().uordblks - heldBefore, counted = image->listingBytes() - countedBefore;
    // The count may fall short of the real use by a tenth at most: for 1,000,000 bytes held it
    // must come to 900,000 or more. There is no upper limit, as counting too much only makes
    // listings go earlier.
    EXPECT_GE(counted, held * 9 / 10) << "counted " << counted << " bytes for " << held;
}

// The names --check counts as unlike the plain names: many of them, names alike but for
// their case, and a large folder that many records point at, counted once.
TEST_F(HostileFolders, NamesUnlikePlainNamesInLargeFolders) {
    // In the last case 101 records, BIG and its aliases, lead to one folder. Counting per record
    // would give 505,000 and not 5,000.
    const struct {
        const char* what;
        std::vector<std::string> names;  // in MODULES/AUTHORS/BIG
        int aliases;
        size_t count;
    } cases[] = {
        {"20,000 names plain but for their case", numbered("f%05d.mod", 20000), 0, 0},
        {"20,000 names DOS reads otherwise (\"-\" is \"_\" there)", numbered("a-%05d.mod", 20000), 0, 20000},
        {"100 records of one folder of 5,000 such names", numbered("a-%05d.mod", 5000), 100, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The source folder lives through all the cases, so the files of the case before have to
        // go or they would be counted again.
        fs::remove_all(source.path() / "MODULES");
        std::shared_ptr<host::DiscImage> image = aliasedImage(c.names, c.aliases);
        ASSERT_TRUE(image);
        std::vector<std::string> examples;
        EXPECT_EQ(image->namesUnlikePlainNames(examples, 3), c.count);
        ASSERT_EQ(examples.size(), std::min<size_t>(3, c.count));
        for (const std::string& example : examples) {
            // The folder may be reported under BIG or under an alias, so only the start of the
            // path and the file name at its end are checked.
            EXPECT_EQ(example.rfind("MODULES/AUTHORS/", 0), 0u) << example;
            const std::string name = example.substr(example.rfind('/') + 1);
            EXPECT_NE(std::find(c.names.begin(), c.names.end(), name), c.names.end()) << example;
        }
    }
}

}  // namespace
