// DOS paths of any kind, whatever the dots, slashes, drive letters and bytes: a path that
// resolves never names anything outside its drive's folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "platform/host/dos_services/drives.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    Fixture() {
        const fs::path& base = folder.path();
        root = base / "drive";
        fs::create_directories(root / "MODULES" / "Sub");
        fs::create_directories(base / "outside");
        std::ofstream(root / "MODULES" / "Sub" / "A.MOD") << "a";
        std::ofstream(base / "outside" / "SECRET") << "s";
        fs::create_symlink(base / "outside", root / "LINK");
        fs::create_symlink("../../outside/SECRET", root / "MODULES" / "UP");
        realRoot = fs::canonical(root);
        drives.map(2, std::make_shared<host::FolderDrive>(root));
        drives.map(3, std::make_shared<host::FolderDrive>(root / "MODULES"));
        drives.setCurrentDrive(2);
    }
    // Links followed as far as the path exists; a name too long for the host to look up is
    // taken as written.
    bool inside(const fs::path& path) const {
        std::error_code error;
        fs::path real = fs::weakly_canonical(path, error);
        if (error) real = (realRoot / path.lexically_relative(root)).lexically_normal();
        auto rootEnd = realRoot.end();
        return std::mismatch(realRoot.begin(), rootEnd, real.begin(), real.end()).first == rootEnd;
    }
    FuzzFolder folder;  // removed when the target ends
    fs::path root, realRoot;
    host::Drives drives;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    const std::string path(reinterpret_cast<const char*>(data), size);
    for (host::PathWanted wanted : {host::PathWanted::file, host::PathWanted::folder}) {
        host::ResolvedPath resolved;
        if (fixture.drives.resolve(path, wanted, resolved) == 0 && !fixture.inside(resolved.hostPath)) std::abort();
    }
    fs::path hostPath;
    if (fixture.drives.hostPathOf(path, hostPath) && !fixture.inside(hostPath)) std::abort();
    if (fixture.drives.changeDirectory(path) == 0 && !fixture.inside(fixture.drives.currentHostFolder())) std::abort();
    fixture.drives.changeDirectory("C:\\");
    return 0;
}
