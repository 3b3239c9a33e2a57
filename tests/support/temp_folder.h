// A fresh folder under the system's temporary directory, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes the bytes to a file below the folder, making its folders first.
    std::filesystem::path write(const std::string& relativePath, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// The whole file's bytes; empty when it cannot be read.
std::string contentOf(const std::filesystem::path& file);

// One well-formed catalogue line: the relative path padded to column 38, the title, one
// further character, CR LF.
std::string catalogueLine(const std::string& relativePath, const std::string& title);

}  // namespace testing_support
