#pragma once

#include "preview/JobCheck.h"
#include "preview/MoveIndex.h"
#include "preview/PreviewScene.h"
#include "preview/PreviewView.h"
#include "preview/SimplifiedPath.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ui {

// The tool-path picture of the View NC Data dialog. The wheel zooms about
// the mouse, dragging pans, Fit shows the whole job again; the moves of one
// line can be highlighted, hovering a move shows its line number and a click
// on a move chooses its line.
//
// The path layer (paper, plate, extents, path) is painted in the background
// into an image for the current view, from a simplified copy of the path
// built once per zoom level (a factor of four apart) and kept; until it is
// ready the widget shows the last image moved and scaled to the view, or the
// paper, with "drawing...". The highlight, the hover and the probe points are
// drawn on top at every repaint, so that they cost a few milliseconds
// whatever the job. The findings of the job's check (SetCheck) are red: the
// path's parts outside the plate in the path layer, probe points and a
// ring's overlap on top. The move under the mouse is found through an index of
// the moves' boxes.
class ToolPathView : public QWidget {
    Q_OBJECT
public:
    explicit ToolPathView(QWidget* parent = nullptr);
    ~ToolPathView() override;

    void SetScene(preview::PreviewScene scene);
    // The check of the scene's job (CheckJob on the same scene, so that its
    // move indices are the scene's), marked on the picture; a new scene
    // clears it.
    void SetCheck(preview::JobCheck check);
    const preview::JobCheck& Check() const { return *check_; }
    const preview::PreviewScene& Scene() const { return *scene_; }
    const preview::PreviewView& View() const { return view_; }

    // Shows the whole picture and keeps it whole when the widget is resized.
    void Fit();
    void ZoomAt(const QPoint& at, double factor);
    void PanBy(const QPoint& delta);
    // Highlights the moves of line (0: none).
    void HighlightLine(std::int32_t line);
    std::int32_t HighlightedLine() const { return highlightLine_; }
    // The line under the mouse (0: none).
    std::int32_t HoveredLine() const { return hoverLine_; }
    // The line of the move under a point of the widget within a few pixels,
    // or 0; as the mouse is hovered there, the line shows as a tool tip.
    std::int32_t LineAt(const QPoint& at) const;
    // The simplified path the picture is drawn from at the current scale.
    std::shared_ptr<const preview::SimplifiedPath> PathForView();
    // True once the path layer of the current view is painted whole.
    bool IsDrawn() const;

signals:
    // A click (without a drag) on a move of line.
    void LineClicked(std::int32_t line);
    // The mouse came over a move of line, or left the moves (0).
    void LineHovered(std::int32_t line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The simplified paths per zoom level, shared with the painting thread.
    struct Levels {
        std::shared_ptr<const preview::PreviewScene> Scene;
        double BaseTolerance = 1.0; // mm per pixel at the scene's first fit
        std::mutex Lock;
        std::map<int, std::shared_ptr<const preview::SimplifiedPath>> ByLevel;
        std::shared_ptr<const preview::SimplifiedPath> For(const preview::PreviewView& view);
    };

    void RequestPicture();
    void StopPainting();
    void OnPicturePainted(QImage image, preview::PreviewView view, std::uint64_t request);
    void SetHover(std::int32_t line);

    std::shared_ptr<const preview::PreviewScene> scene_;
    std::shared_ptr<const preview::JobCheck> check_; // shared with the painting thread
    std::shared_ptr<Levels> levels_;
    preview::MoveIndex index_;
    preview::PreviewView view_;
    preview::Box bounds_; // of the scene, worked out once
    std::int32_t highlightLine_ = 0;
    std::int32_t hoverLine_ = 0;
    bool fitted_ = true;
    bool dragging_ = false;
    bool dragged_ = false;
    QPoint dragFrom_;

    // The last path layer painted, and the view it was painted for.
    QImage picture_;
    preview::PreviewView pictureView_;
    // A thread that paints one view; Stop tells it to give up, and it sets
    // Done as it ends. A stopped one is left to end by itself (it may be
    // building a zoom level), so that the widget never waits for it, and
    // joined once done or when the widget goes.
    struct Painter {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Stop, Done;
    };
    void JoinEnded();
    // The view being painted in the background, and its thread.
    preview::PreviewView requestedView_;
    bool requested_ = false;
    std::uint64_t request_ = 0;
    std::optional<Painter> painter_;
    std::vector<Painter> stopped_;
};

} // namespace ui
