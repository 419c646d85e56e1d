#include "job/MeasurementCommands.h"

#include "job/JobSettings.h"

namespace job {

namespace {

// "!MH" x, y, width, height: the machine probes the rectangle's corners.
MeasurementCommand HeightCommand(const SetupBox& b, const char* tail) {
    MeasurementCommand c;
    c.Head = "!MH";
    c.Values = {b.MinX, b.MinY, b.W, b.H};
    c.Tail = tail;
    const std::int32_t x = c.Values[0], y = c.Values[1], w = c.Values[2], h = c.Values[3];
    // W and H are MaxX - MinX and MaxY - MinY, so the far corners are in range.
    c.Points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    return c;
}

// "!MF" four points: the middles of the left, right, bottom and top edges.
MeasurementCommand SlopeCommand(const SetupBox& b) {
    MeasurementCommand c;
    c.Head = "!MF";
    c.Values = {b.MinX, b.MidY, b.MaxX, b.MidY, b.MidX, b.MinY, b.MidX, b.MaxY};
    c.Tail = ",0,1,1;\r\n";
    for (std::size_t i = 0; i + 1 < c.Values.size(); i += 2)
        c.Points.push_back({c.Values[i], c.Values[i + 1]});
    return c;
}

} // namespace

std::vector<MeasurementCommand> MeasurementCommands(std::int32_t measureIndex,
                                                    const SetupBox& box) {
    if (measureIndex == kMeasureHeight)
        return {HeightCommand(box, ",0,1,1,1;\r\n")};
    if (measureIndex == kMeasureSlope)
        return {HeightCommand(box, ",0,0,1,1;\r\n"), SlopeCommand(box)};
    return {};
}

} // namespace job
