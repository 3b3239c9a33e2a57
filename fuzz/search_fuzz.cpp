// The search's scan against the reference scan on any catalogue and any two texts: the
// result table, the hit count and every figure drawn must be the same. The first byte gives
// the two texts' lengths (1 to 8 each), the texts follow, the rest is the catalogue. The
// second text is scanned for after the first, so that the figures the first leaves behind
// are compared too. Built with a small read buffer, so that lines often cross its end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "fuzz/fuzz_folder.h"
#include "platform/host/pc.h"
#include "tests/support/scan_comparison.h"

namespace {

// The program folder, C:, with the catalogue open in it.
std::filesystem::path folder() {
    static const FuzzFolder made;
    static const std::filesystem::path path = [] {
        const std::filesystem::path path = made.path();
        std::ofstream(path / "VORLANDA.DAT");
        host::pc().drives.map(2, std::make_shared<host::FolderDrive>(path));
        host::pc().drives.setCurrentDrive(2);
        programFolder.assign("C:\\");
        openCatalogue();
        return path;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint16_t lengths[2] = {static_cast<uint16_t>(1 + (data[0] & 7)),
                                 static_cast<uint16_t>(1 + (data[0] >> 4 & 7))};
    const size_t catalogueStart = 1u + lengths[0] + lengths[1];
    if (size < catalogueStart) return 0;
    // Every scan opens the catalogue again, so it reads what is written here.
    std::ofstream(folder() / "VORLANDA.DAT", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + catalogueStart),
               static_cast<std::streamsize>(size - catalogueStart));
    const char* text = reinterpret_cast<const char*>(data + 1);
    for (uint16_t length : lengths) {
        Text searchText;
        searchText.appendBytes(text, length);
        text += length;
        const std::string differences = testing_support::compareScans(searchText);
        if (!differences.empty()) {
            std::fprintf(stderr, "the scan differs from the reference: %s\n", differences.c_str());
            std::abort();
        }
    }
    return 0;
}
