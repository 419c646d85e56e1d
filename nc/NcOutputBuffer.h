#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

namespace nc {

// The output of a rewrite. Sized up front (input length plus one tenth); when
// a text grows by more than that, the buffer grows too, so no output is ever
// cut. Always keeps room for the terminating NUL.
class NcOutputBuffer {
public:
    explicit NcOutputBuffer(std::size_t capacity)
        : bytes_(std::make_unique_for_overwrite<char[]>(capacity + 1)), capacity_(capacity) {}

    std::size_t Size() const { return size_; }
    const char* Data() const { return bytes_.get(); }

    void Append(const char* data, std::size_t count) {
        if (count > capacity_ - size_)
            Grow(count);
        std::memcpy(bytes_.get() + size_, data, count);
        size_ += count;
    }
    void Put(char c) {
        if (size_ == capacity_)
            Grow(1);
        bytes_[size_++] = c;
    }

    // Appends a NUL-terminated string of at most limit characters.
    void AppendTerminated(const char* text, std::size_t limit) {
        if (limit > capacity_ - size_)
            Grow(limit);
        char* to = bytes_.get() + size_;
        const char* from = text;
        while (*from != '\0')
            *to++ = *from++;
        size_ += static_cast<std::size_t>(from - text);
    }

    // Ends the text with a NUL (not counted) and hands the bytes over.
    std::unique_ptr<char[]> Finish() {
        bytes_[size_] = '\0';
        return std::move(bytes_);
    }

private:
    void Grow(std::size_t more) {
        std::size_t wanted = capacity_ + capacity_ / 2 + more + 64;
        auto bigger = std::make_unique_for_overwrite<char[]>(wanted + 1);
        std::memcpy(bigger.get(), bytes_.get(), size_);
        bytes_ = std::move(bigger);
        capacity_ = wanted;
    }

    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_; // characters, not counting the NUL's place
    std::size_t size_ = 0;
};

} // namespace nc
