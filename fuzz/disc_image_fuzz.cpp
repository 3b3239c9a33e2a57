// Disc images of any bytes, read through the drive layer as the system reads a disc: the
// image is opened, every folder and file reached from its root is looked up by its DOS path
// and read, and its names are set against its plain names as --check does. The same bytes
// are tried as an ISO file and in raw 2352-byte frames. Whatever the bytes, nothing
// crashes, hangs or grows without bound.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/disc_image.h"
#include "platform/host/dos_services/drives.h"
#include "platform/host/dos_services/files.h"

namespace {

// The input is the image from its first volume descriptor on (sector 16); the sectors
// before it are never looked at and are left zero, so the fuzzer spends no bytes on them.
constexpr size_t leadingBytes = 16 * 2048;
// How far the walk goes, so that a folder loop ends.
constexpr int depthLimit = 4;
constexpr size_t entryLimit = 64;

int imageFile() {
    static const int descriptor = memfd_create("disc-image", MFD_CLOEXEC);
    return descriptor;
}

void readAll(host::Drives& drives, host::Files& files, const std::string& folder,
             const std::vector<host::DiscEntry>& path, host::DiscImage& image, int depth) {
    const std::shared_ptr<const std::vector<host::DiscEntry>> listed = depth > depthLimit ? nullptr : image.list(path);
    if (listed == nullptr) return;
    std::vector<host::DiscEntry> entries = *listed;
    if (entries.size() > entryLimit) entries.resize(entryLimit);
    for (const host::DiscEntry& entry : entries) {
        const std::string dosPath = folder + "\\" + entry.name;
        if (entry.folder) {
            std::vector<host::DiscEntry> deeper = path;
            deeper.push_back(entry);
            host::ResolvedPath resolved;
            drives.resolve(dosPath, host::PathWanted::folder, resolved);
            readAll(drives, files, dosPath, deeper, image, depth + 1);
            continue;
        }
        int16_t handle = -1;
        if (files.open(dosPath, handle) != 0) continue;
        uint8_t buffer[4096];
        platform::ByteCount got = 0;
        while (files.read(handle, buffer, sizeof buffer, got) == 0 && got > 0) {
        }
        files.close(handle);
    }
}

// The sectors of the input, from sector 16 on, in 2352-byte frames (sync and header, the
// data, the error fields left zero).
std::string inRawFrames(const uint8_t* data, size_t size) {
    std::string frames(16 * 2352, '\0');
    for (size_t at = 0; at < size; at += 2048) {
        std::string frame(2352, '\0');
        frame.replace(1, 10, std::string(10, '\xFF'));
        frame[15] = 1;
        frame.replace(16, std::min<size_t>(2048, size - at), reinterpret_cast<const char*>(data + at),
                      std::min<size_t>(2048, size - at));
        frames += frame;
    }
    return frames;
}

void readImage(const std::string& path) {
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(path, error);
    if (!image) return;
    host::Drives drives;
    host::Files files(drives);
    drives.map(3, std::make_shared<host::DiscChanger>(std::vector<host::Disc>{{{}, image}}));
    readAll(drives, files, "D:", {}, *image, 0);
    std::vector<std::string> examples;
    image->namesUnlikePlainNames(examples, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int descriptor = imageFile();
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0 || ftruncate(descriptor, leadingBytes) != 0) return 0;
    if (pwrite(descriptor, data, size, leadingBytes) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    readImage(path);

    const std::string frames = inRawFrames(data, size);
    if (ftruncate(descriptor, 0) != 0 ||
        pwrite(descriptor, frames.data(), frames.size(), 0) != static_cast<ssize_t>(frames.size()))
        return 0;
    readImage(path);
    return 0;
}
