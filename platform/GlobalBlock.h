#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// A zero-filled block of bytes with exactly one owner at a time. It stands for
// the global memory blocks that carry job texts between the windows, the port
// table and the worker: its Size() is always the size asked for at allocation,
// and for a job block that size is the number of bytes sent to the machine.
class GlobalBlock {
public:
    GlobalBlock() = default;
    explicit GlobalBlock(std::size_t size);

    GlobalBlock(GlobalBlock&& other) noexcept;
    GlobalBlock& operator=(GlobalBlock&& other) noexcept;
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    std::size_t Size() const { return size_; }
    bool IsNull() const { return !bytes_; }
    char* Data() { return bytes_.get(); }
    const char* Data() const { return bytes_.get(); }

    // Frees the bytes; the block becomes null with size 0.
    void Free();

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

} // namespace platform
