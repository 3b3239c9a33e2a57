/*
 * Gives a test its own folder on disk for the object's lifetime, and helpers that write and read
 * files in binary, so CR LF survives unchanged.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvista-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Passing an error code keeps a failed removal from throwing, which would end the program from
    // a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& relativePath, const std::string& bytes) const {
    const std::filesystem::path file = path_ / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return file;
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string catalogueLine(const std::string& relativePath, const std::string& title) {
    std::string line = relativePath;
    // An 8-character path gets 30 spaces; one longer than 38 is cut.
    line.resize(38, ' ');
    return line + title + "~\r\n";
}

}  // namespace testing_support
