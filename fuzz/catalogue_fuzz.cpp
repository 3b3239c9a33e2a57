// Catalogue bytes of any kind through the line reader and the line splitting: nothing read
// past a buffer, every field within its capacity.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/catalogue.h"
#include "common/text_file.h"
#include "fuzz/fuzz_folder.h"
#include "platform/host/pc.h"

namespace {

// C: is a folder of the target's own, removed when it ends.
struct Fixture {
    Fixture() {
        host::pc().drives.map(2, std::make_shared<host::FolderDrive>(folder.path()));
        host::pc().drives.setCurrentDrive(2);
    }
    FuzzFolder folder;
};

const std::filesystem::path& folder() {
    static const Fixture fixture;
    return fixture.folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(folder() / "VORLANDA.DAT", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    TextFile file;
    if (openTextFile(file, "C:\\VORLANDA.DAT") != 0) std::abort();
    for (size_t lines = 0; lines <= size + 1; ++lines) {
        bool atEnd = false;
        if (textFileAtEnd(file, atEnd) != 0) std::abort();
        if (atEnd) break;
        Text line;
        if (readTextLine(file, line) != 0 || line.length > 255 || line.chars[line.length] != 0) std::abort();
        BoundedText<23> author;
        BoundedText<8> name;
        BoundedText<20> title;
        splitCatalogueLine(line, author, name, title);
        const Text path = relativeModulePath(line);
        if (author.length > 23 || name.length > 8 || title.length > 20 || path.length > 38) std::abort();
    }
    closeTextFile(file);
    return 0;
}
