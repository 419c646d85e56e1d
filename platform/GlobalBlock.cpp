#include "platform/GlobalBlock.h"

#include <utility>

namespace platform {

// new char[n]() value-initialises, so every byte starts as zero. A block of
// size 0 still owns an allocation, so it is distinct from the null block.
GlobalBlock::GlobalBlock(std::size_t size)
    : bytes_(new char[size == 0 ? 1 : size]()), size_(size) {}

GlobalBlock::GlobalBlock(GlobalBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

GlobalBlock& GlobalBlock::operator=(GlobalBlock&& other) noexcept {
    if (this != &other) {
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void GlobalBlock::Free() {
    bytes_.reset();
    size_ = 0;
}

} // namespace platform
