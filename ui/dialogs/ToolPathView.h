#pragma once

#include "preview/PreviewScene.h"
#include "preview/PreviewView.h"
#include "preview/SimplifiedPath.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <map>

namespace ui {

// The tool-path picture of the View NC Data dialog. The wheel zooms about
// the mouse, dragging pans, Fit shows the whole job again; the moves of one
// line can be highlighted, and hovering a move shows its line number.
//
// The path is drawn from a simplified copy for the current scale, built once
// per zoom level (a factor of four apart) and kept, so that a job of a
// million moves stays responsive.
class ToolPathView : public QWidget {
    Q_OBJECT
public:
    explicit ToolPathView(QWidget* parent = nullptr);

    void SetScene(preview::PreviewScene scene);
    const preview::PreviewScene& Scene() const { return scene_; }
    const preview::PreviewView& View() const { return view_; }

    // Shows the whole picture and keeps it whole when the widget is resized.
    void Fit();
    void ZoomAt(const QPoint& at, double factor);
    void PanBy(const QPoint& delta);
    // Highlights the moves of line (0: none).
    void HighlightLine(std::int32_t line);
    std::int32_t HighlightedLine() const { return highlightLine_; }
    // The line of the move under a point of the widget within a few pixels,
    // or 0; as the mouse is hovered there, the line shows as a tool tip.
    std::int32_t LineAt(const QPoint& at);
    // The simplified path the picture is drawn from at the current scale.
    const preview::SimplifiedPath& PathForView();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    preview::PreviewScene scene_;
    preview::PreviewView view_;
    preview::Box bounds_;        // of the scene, worked out once
    double baseTolerance_ = 1.0; // mm per pixel at the scene's first fit
    std::map<int, preview::SimplifiedPath> levels_;
    std::int32_t highlightLine_ = 0;
    bool fitted_ = true;
    bool dragging_ = false;
    QPoint dragFrom_;
};

} // namespace ui
