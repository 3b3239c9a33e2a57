// Files opened for reading through DOS paths, with DOS error codes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/dos_services/drives.h"
#include "platform/platform.h"

namespace host {

class Files {
public:
    explicit Files(Drives& drives) : drives_(drives) {}
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    uint16_t open(const std::string& dosPath, int16_t& handle);
    uint16_t read(int16_t handle, uint8_t* buffer, platform::ByteCount count, platform::ByteCount& got);
    uint16_t close(int16_t handle);

private:
    struct OpenFile {
        int descriptor = -1;  // or, for a file of a disc image, the image and the place in it
        std::shared_ptr<DiscImage> image;
        DiscEntry entry;
        uint64_t position = 0;
        unsigned drive = 0;
        unsigned mediaGeneration = 0;
        bool inUse() const { return descriptor >= 0 || image != nullptr; }
    };
    // DOS hands out 5 onwards; 0-4 are the standard devices.
    static constexpr int16_t firstHandle = 5;
    static constexpr unsigned slots = 15;

    Drives& drives_;
    OpenFile files_[slots];

    OpenFile* fileOf(int16_t handle);
};

}  // namespace host
