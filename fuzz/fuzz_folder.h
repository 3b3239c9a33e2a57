// A folder of its own for a fuzz target's files, removed when the target ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

class FuzzFolder {
public:
    FuzzFolder() {
        char pattern[] = "/tmp/quorvista-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
