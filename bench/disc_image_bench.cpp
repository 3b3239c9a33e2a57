// One module opened and read through the drive layer from a disc folder, from an ISO 9660
// image, and from an image with the player's private copy made and deleted, as a play does.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "linux_program/demo_collection/demo_collection.h"
#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/disc_image.h"
#include "platform/host/dos_services/drives.h"
#include "platform/host/dos_services/files.h"
#include "platform/host/dos_services/player_copies.h"

// Handed to the spawned program so that it runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Drive D: is number 3 counted from A: as 0, so each benchmark that uses this path maps its disc
// at 3. The constructor below writes the file under the same folders; change the two together.
constexpr const char* modulePath = "D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD";

// A disc folder with one demo module among a few hundred others, and its Rock Ridge image.
struct Disc {
    Disc() {
        // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/quorvista-bench-XXXXXX";
        base = mkdtemp(pattern);
        folder = base / "disc";
        const std::vector<demo::CatalogueEntry> entries = demo::makeCatalogue(demo::standardSeed);
        for (size_t i = 0; i < 300; ++i) {
            const fs::path file = folder / "MODULES" / "AUTHORS.A-F" / entries[i].author / (entries[i].name + ".MOD");
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << demo::makeModule(entries[i], demo::standardSeed);
        }
        // Written whatever authors and names the generated entries carry, so that the path the
        // benchmarks open exists. Its contents are those of entry 0. The stream is a temporary,
        // closed at the end of its statement, so the file is complete before the image is made
        // from it.
        const fs::path module = folder / "MODULES" / "AUTHORS.A-F" / "ZOLVIK" / "AERODROM.MOD";
        fs::create_directories(module.parent_path());
        std::ofstream(module, std::ios::binary) << demo::makeModule(entries[0], demo::standardSeed);
        iso = base / "disc.iso";
        std::vector<std::string> arguments = {"genisoimage", "-quiet", "-R", "-J", "-o", iso.string(), folder.string()};
        std::vector<char*> argv;
        // The pointers lead into the strings of arguments, which must stay alive and unchanged
        // until the spawn; the null pointer ends the list.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        int status = 0;
        // The wait keeps a benchmark from opening the image while it is still being written.
        if (posix_spawnp(&child, "genisoimage", nullptr, nullptr, argv.data(), environ) == 0)
            waitpid(child, &status, 0);
    }
    ~Disc() { fs::remove_all(base); }
    fs::path base, folder, iso;
};

// Made on the first call and shared by the benchmarks after that, so the files and the image are
// built once a run; the folder is removed when the program exits.
Disc& disc() {
    static Disc theDisc;
    return theDisc;
}

// Reads in pieces of 4096 bytes until a read gives nothing or fails, and returns the total; 0 when
// the module cannot be opened.
size_t readWhole(host::Files& files) {
    int16_t handle = -1;
    if (files.open(modulePath, handle) != 0) return 0;
    uint8_t buffer[4096];
    platform::ByteCount got = 0;
    size_t total = 0;
    while (files.read(handle, buffer, sizeof buffer, got) == 0 && got > 0) total += got;
    files.close(handle);
    return total;
}

// The drive map and the file table are set up before the loop, so the time covers opening, reading
// and closing the module alone.
void fromFolder(benchmark::State& state) {
    host::Drives drives;
    drives.map(3, std::make_shared<host::FolderDrive>(disc().folder));
    host::Files files(drives);
    for (auto _ : state) benchmark::DoNotOptimize(readWhole(files));
}
BENCHMARK(fromFolder)->Unit(benchmark::kMicrosecond);

void fromImage(benchmark::State& state) {
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(disc().iso, error);
    if (!image) return state.SkipWithError(error.c_str());
    host::Drives drives;
    // A changer holding one disc, so the same path on drive D: leads into the image instead of a
    // folder.
    drives.map(3, std::make_shared<host::DiscChanger>(std::vector<host::Disc>{{{}, image}}));
    host::Files files(drives);
    for (auto _ : state) benchmark::DoNotOptimize(readWhole(files));
}
BENCHMARK(fromImage)->Unit(benchmark::kMicrosecond);

// What a play from an image costs before the player starts: the lookup and the copy.
void copiedFromImage(benchmark::State& state) {
    std::string error;
    std::shared_ptr<host::DiscImage> image = host::DiscImage::openFile(disc().iso, error);
    if (!image) return state.SkipWithError(error.c_str());
    host::Drives drives;
    drives.map(3, std::make_shared<host::DiscChanger>(std::vector<host::Disc>{{{}, image}}));
    host::PlayerCopies copies;
    for (auto _ : state) {
        host::ResolvedPath resolved;
        fs::path copy;
        // The order matters: the copy uses the image and entry that resolve fills in, so it is
        // tried only after resolve has returned 0.
        if (drives.resolve(modulePath, host::PathWanted::file, resolved) != 0 ||
            !copies.copy(*resolved.image, resolved.imageEntry, copy))
            return state.SkipWithError("no copy");
        // Inside the timed loop, so the deletion counts too and the next round has to make its
        // copy afresh.
        copies.removeCopies();
    }
}
BENCHMARK(copiedFromImage)->Unit(benchmark::kMicrosecond);

// Opening the image itself, as each disc of a changer is opened at start.
void openImage(benchmark::State& state) {
    // The opened image is held only by a temporary, so each round also pays for releasing it.
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(host::DiscImage::openFile(disc().iso, error));
    }
}
BENCHMARK(openImage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
