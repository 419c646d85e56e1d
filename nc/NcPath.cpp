#include "nc/NcPath.h"

#include <limits>
#include <new>

namespace nc {

namespace {

double* AllocatePoints() {
    void* p = std::calloc(NcPath::kMaxPoints, sizeof(double));
    if (!p)
        throw std::bad_alloc();
    return static_cast<double*>(p);
}

} // namespace

NcPath::NcPath() : x_(AllocatePoints()), y_(AllocatePoints()), z_(AllocatePoints()) {}

NcPath::~NcPath() = default;

NcExtents NcPath::GetExtents() const {
    NcExtents e{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    if (pointCount_ < 2)
        return e;
    for (std::int32_t i = 1; i < pointCount_; ++i) {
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
