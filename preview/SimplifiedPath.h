#pragma once

#include "preview/Box.h"
#include "preview/ToolPath.h"

#include <cstdint>
#include <vector>

namespace preview {

// The tool path made ready to draw at one scale: polylines of rapid or
// cutting moves in which every vertex closer than Tolerance (mm) to the last
// one kept is merged away, and arcs are flattened to chords that stray less
// than half of it. Built once per scale in one pass; a job of a million
// moves drawn at screen size keeps a few thousand vertices.
//
// The polylines are cut into runs of a bounded number of vertices and moves,
// each with the bounding box of its moves, so that drawing looks only at the
// runs in view (MoveIndex finds the move under the mouse).
class SimplifiedPath {
public:
    struct Run {
        bool Rapid = false;
        std::uint32_t Begin = 0, End = 0;          // vertices [Begin, End)
        std::uint32_t FirstMove = 0, LastMove = 0; // moves [FirstMove, LastMove]
        BoxF Bounds;                               // of the moves, picture units
    };
    static constexpr std::uint32_t kRunVertices = 2048;
    static constexpr std::uint32_t kRunMoves = 4096;
    // Arcs never get more chords than this, whatever the scale.
    static constexpr int kMaxArcChords = 1024;

    SimplifiedPath() = default;
    // xScale: millimetres per picture unit across (see PreviewScene::XScale).
    SimplifiedPath(const std::vector<PathMove>& moves, double tolerance, double xScale);

    double Tolerance() const { return tolerance_; }
    // A vertex in picture units, in single precision (like the moves).
    struct Vertex {
        float X = 0, Y = 0;
    };
    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<Run>& Runs() const { return runs_; }

private:
    void StartRun(bool rapid, std::uint32_t move, double x, double y);
    void AddVertex(double x, double y);
    void AddPoint(double x, double y);
    void EndRun(double x, double y);
    void AddArc(const PathMove& m);

    double tolerance_ = 0.0;
    double xScale_ = 1.0;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    Point lastKept_;
};

// Distance (mm) from (x, y) to one move, in picture units with xScale.
double DistanceToMove(const PathMove& m, double x, double y, double xScale);

} // namespace preview
