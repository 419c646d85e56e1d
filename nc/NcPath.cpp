/*
 * Maps and releases the memory behind a path's coordinate arrays, and scans the recorded X and Y
 * for integer extents; Z plays no part. Allocation and release each work out the mapping's length
 * from ArrayBytes plus one page, so the two must change together.
 */
#include "nc/NcPath.h"

#include <limits>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace nc {

namespace {

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// The array's bytes rounded up to whole pages; the guard page follows.
std::size_t ArrayBytes() {
    std::size_t bytes = NcPath::kMaxPoints * sizeof(double);
    // With 4096-byte pages, 1048575 doubles take 8388600 bytes, which round up to 8388608.
    return (bytes + PageSize() - 1) / PageSize() * PageSize();
}

} // namespace

NcPath::Array NcPath::AllocateArray() {
    const std::size_t bytes = ArrayBytes();
    void* p = ::mmap(nullptr, bytes + PageSize(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // No Array owns the mapping yet, so a failure here has to unmap it before throwing.
    if (::mprotect(static_cast<char*>(p) + bytes, PageSize(), PROT_NONE) != 0) {
        ::munmap(p, bytes + PageSize());
        throw std::bad_alloc();
    }
    return Array(static_cast<double*>(p));
}

void NcPath::ArrayDeleter::operator()(double* p) const {
    if (p)
        ::munmap(p, ArrayBytes() + PageSize());
}

NcPath::NcPath() : x_(AllocateArray()), y_(AllocateArray()), z_(AllocateArray()) {}

NcPath::~NcPath() = default;

NcExtents NcPath::GetExtents() const {
    // The inverted start values make the first point scanned set both minimum and maximum;
    // returned untouched, they mean empty.
    NcExtents e{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    if (pointCount_ < 2)
        return e;
    for (std::int32_t i = 1; i < pointCount_; ++i) {
        // The cast drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
        auto x = static_cast<std::int32_t>(x_[i]);
        auto y = static_cast<std::int32_t>(y_[i]);
        if (x < e.MinX)
            e.MinX = x;
        if (x > e.MaxX)
            e.MaxX = x;
        if (y < e.MinY)
            e.MinY = y;
        if (y > e.MaxY)
            e.MaxY = y;
    }
    return e;
}

} // namespace nc
