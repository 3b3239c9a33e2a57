// A block of memory that reads as zeros and costs nothing until it is written: calloc takes a
// large block straight from the kernel's zero pages, where a vector or a memset would write
// every byte (and fault in every page) at each start. Most of the PC's memory is never
// touched in a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace host {

class ZeroedMemory {
public:
    explicit ZeroedMemory(size_t size) : bytes_(static_cast<uint8_t*>(std::calloc(size, 1))) {
        if (bytes_ == nullptr) throw std::bad_alloc();
    }
    ~ZeroedMemory() { std::free(bytes_); }
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    uint8_t* data() const { return bytes_; }
    uint8_t& operator[](size_t index) const { return bytes_[index]; }

private:
    uint8_t* bytes_;
};

}  // namespace host
