#include "ui/dialogs/ToolPathView.h"

#include "preview/PreviewPainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace ui {

namespace {

// How close the mouse must be to a move for its line to show, in pixels.
constexpr double kHoverPixels = 4.0;
// One notch of the wheel zooms by this factor.
constexpr double kWheelStep = 1.25;

} // namespace

ToolPathView::ToolPathView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(120, 120);
    setCursor(Qt::OpenHandCursor);
}

void ToolPathView::SetScene(preview::PreviewScene scene) {
    scene_ = std::move(scene);
    bounds_ = scene_.Bounds();
    levels_.clear();
    view_.SetXScale(scene_.XScale());
    Fit();
    // The levels' scales follow the scene's first fit; a later fit (a
    // resize, "Fit") picks among them and keeps those already built.
    baseTolerance_ = view_.MillimetresPerPixel();
}

void ToolPathView::Fit() {
    view_.SetViewport(width(), height());
    view_.Fit(bounds_);
    fitted_ = true;
    update();
}

void ToolPathView::ZoomAt(const QPoint& at, double factor) {
    view_.ZoomAt(at.x(), at.y(), factor);
    fitted_ = false;
    update();
}

void ToolPathView::PanBy(const QPoint& delta) {
    view_.PanBy(delta.x(), delta.y());
    fitted_ = false;
    update();
}

void ToolPathView::HighlightLine(std::int32_t line) {
    if (line == highlightLine_)
        return;
    highlightLine_ = line;
    update();
}

const preview::SimplifiedPath& ToolPathView::PathForView() {
    // Level k merges steps shorter than baseTolerance / 4^k: never coarser
    // than the pixel at the current scale.
    const double ratio = baseTolerance_ / view_.MillimetresPerPixel();
    const int level = ratio > 1 ? static_cast<int>(std::ceil(std::log(ratio) / std::log(4.0))) : 0;
    auto it = levels_.find(level);
    if (it == levels_.end()) {
        const double tolerance = baseTolerance_ / std::pow(4.0, level);
        it = levels_
                 .emplace(level, preview::SimplifiedPath(scene_.Moves, tolerance, scene_.XScale()))
                 .first;
    }
    return it->second;
}

std::int32_t ToolPathView::LineAt(const QPoint& at) {
    const preview::Point p = view_.ToPicture(at.x(), at.y());
    const std::int32_t move = PathForView().NearestMove(scene_.Moves, p.X, p.Y,
                                                        kHoverPixels * view_.MillimetresPerPixel());
    return move < 0 ? 0 : scene_.Moves[static_cast<std::size_t>(move)].Line;
}

void ToolPathView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    preview::PaintPreview(painter, scene_, PathForView(), view_, highlightLine_);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ToolPathView::resizeEvent(QResizeEvent*) {
    if (fitted_) {
        Fit();
    } else {
        view_.SetViewport(width(), height());
    }
}

void ToolPathView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        ZoomAt(event->position().toPoint(), std::pow(kWheelStep, notches));
    event->accept();
}

void ToolPathView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ToolPathView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        PanBy(at - dragFrom_);
        dragFrom_ = at;
        return;
    }
    const std::int32_t line = LineAt(at);
    if (line > 0)
        QToolTip::showText(event->globalPosition().toPoint(), tr("Line %1").arg(line), this);
    else
        QToolTip::hideText();
}

void ToolPathView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
    }
}

} // namespace ui
