#pragma once

#include "nc/NcExtents.h"

#include <cstdint>
#include <memory>

namespace nc {

// The recorded tool-path points and their extents. The three coordinate
// arrays are allocated whole, zero-filled, when the object is made, so that
// recording never allocates; a full path records nothing more (RecordPoint
// returns false) and its owner refuses the text.
class NcPath {
public:
    static constexpr std::int32_t kMaxPoints = 1048575;

    // Throws std::bad_alloc when the arrays cannot be allocated.
    NcPath();
    virtual ~NcPath();
    NcPath(const NcPath&) = delete;
    NcPath& operator=(const NcPath&) = delete;

    std::int32_t PointCount() const { return pointCount_; }
    const double* X() const { return x_.get(); }
    const double* Y() const { return y_.get(); }
    const double* Z() const { return z_.get(); }

    // Extents of the points from the second one on (the first recorded point
    // never counts); empty with fewer than two points. Every recorded X and Y
    // truncates into the 32-bit range (the analyzer refuses other points).
    NcExtents GetExtents() const;

protected:
    // Appends (x, y, z); false, and nothing recorded, when the path is full.
    bool RecordPoint(double x, double y, double z) {
        if (pointCount_ >= kMaxPoints)
            return false;
        x_[pointCount_] = x;
        y_[pointCount_] = y;
        z_[pointCount_] = z;
        ++pointCount_;
        return true;
    }

private:
    // Each array is its own zero-filled mapping followed by an inaccessible
    // guard page: the system supplies zero pages only as they are touched, and
    // a write past the end stops the program instead of corrupting memory.
    struct ArrayDeleter {
        void operator()(double* p) const;
    };
    using Array = std::unique_ptr<double[], ArrayDeleter>;
    static Array AllocateArray();

    Array x_;
    Array y_;
    Array z_;
    std::int32_t pointCount_ = 0;
};

} // namespace nc
