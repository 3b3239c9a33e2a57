// A block of memory that reads as zeros and costs nothing until it is written. Made for a
// size, it comes from calloc, which takes a large block straight from the kernel's zero pages
// where a vector or a memset would write every byte (and fault in every page). Made on
// storage that is zeros already (the PC's own, in the program's zeroed data), it costs not
// even the mapping and its undoing, two system calls each start. Most of the PC's memory is
// never touched in a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace host {

class ZeroedMemory {
public:
    explicit ZeroedMemory(size_t size) : bytes_(static_cast<uint8_t*>(std::calloc(size, 1))), owned_(true) {
        if (bytes_ == nullptr) throw std::bad_alloc();
    }
    // Storage of the right size that holds zeros and outlives this block.
    explicit ZeroedMemory(uint8_t* zeroedStorage) : bytes_(zeroedStorage), owned_(false) {}
    ~ZeroedMemory() {
        if (owned_) std::free(bytes_);
    }
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    uint8_t* data() const { return bytes_; }
    uint8_t& operator[](size_t index) const { return bytes_[index]; }

private:
    uint8_t* bytes_;
    bool owned_;
};

}  // namespace host
