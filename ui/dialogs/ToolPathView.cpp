/*
 * Draws a job's path in two layers and turns mouse input into view changes and line numbers. A
 * change of view only alters view_ and asks for a repaint; paintEvent then finds that the picture
 * no longer matches and starts a thread for the slow layer, whose image comes back to the widget's
 * thread through a queued call. The request number ties each image to the state it was asked for,
 * so whatever replaces the scene or the check must call StopPainting first. Scene, check and
 * levels are held by shared pointers, which lets a stopped thread finish on the old ones.
 */
#include "ui/dialogs/ToolPathView.h"

#include "preview/PathLayerImage.h"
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
// A press and release closer than this many pixels is a click, not a drag.
constexpr int kClickPixels = 3;

} // namespace

// Called from painting threads and, through PathForView, from the widget's thread. The lock is
// held while a level is built, so a second caller waits for it instead of building it again.
std::shared_ptr<const preview::SimplifiedPath>
ToolPathView::Levels::For(const preview::PreviewView& view) {
    // Level k merges steps shorter than BaseTolerance / 4^k: never coarser
    // than the pixel at the view's scale.
    const double ratio = BaseTolerance / view.MillimetresPerPixel();
    // With a base of 1 mm per pixel and a view at 0.1, the ratio is 10, its base-4 logarithm about
    // 1.66 and the level 2, so the tolerance is 1/16 mm. Views at the base scale or coarser use
    // level 0.
    const int level = ratio > 1 ? static_cast<int>(std::ceil(std::log(ratio) / std::log(4.0))) : 0;
    std::lock_guard guard(Lock);
    auto it = ByLevel.find(level);
    if (it == ByLevel.end()) {
        const double tolerance = BaseTolerance / std::pow(4.0, level);
        auto path = std::make_shared<const preview::SimplifiedPath>(Scene->Moves, tolerance,
                                                                    Scene->XScale());
        // The level of the whole job and the one in use are kept: a job
        // whose moves barely simplify would otherwise keep a copy of its
        // path for every zoom level visited.
        for (auto kept = ByLevel.begin(); kept != ByLevel.end();)
            kept = kept->first != 0 ? ByLevel.erase(kept) : std::next(kept);
        it = ByLevel.emplace(level, std::move(path)).first;
    }
    // The shared pointer keeps the path alive for its user even if a later call drops that level
    // from the map.
    return it->second;
}

ToolPathView::ToolPathView(QWidget* parent)
    : QWidget(parent), scene_(std::make_shared<preview::PreviewScene>()),
      check_(std::make_shared<preview::JobCheck>()), levels_(std::make_shared<Levels>()) {
    levels_->Scene = scene_;
    setMouseTracking(true);
    setMinimumSize(120, 120);
    setCursor(Qt::OpenHandCursor);
}

// The threads post to this widget, and destroying a std::thread that was not joined ends the
// program, so all are joined here. This can wait for a level still being built, as For does not
// look at the stop flag.
ToolPathView::~ToolPathView() {
    StopPainting();
    for (Painter& painter : stopped_)
        painter.Thread.join();
}

void ToolPathView::SetScene(preview::PreviewScene scene) {
    StopPainting();
    scene_ = std::make_shared<const preview::PreviewScene>(std::move(scene));
    check_ = std::make_shared<const preview::JobCheck>();
    bounds_ = scene_->Bounds();
    index_ = preview::MoveIndex(scene_->Moves, scene_->XScale());
    picture_ = QImage();
    view_.SetXScale(scene_->XScale());
    // Needs the bounds and the X scale set above, and itself settles the scale that becomes
    // BaseTolerance below.
    Fit();
    // The levels' scales follow the scene's first fit; a later fit (a
    // resize, "Fit") picks among them and keeps those already built.
    levels_ = std::make_shared<Levels>();
    levels_->Scene = scene_;
    levels_->BaseTolerance = view_.MillimetresPerPixel();
}

void ToolPathView::SetCheck(preview::JobCheck check) {
    StopPainting();
    check_ = std::make_shared<const preview::JobCheck>(std::move(check));
    // The findings are part of the path layer and the view has not changed, so without dropping
    // the picture IsDrawn would still accept the old one.
    picture_ = QImage();
    update();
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

std::shared_ptr<const preview::SimplifiedPath> ToolPathView::PathForView() {
    return levels_->For(view_);
}

bool ToolPathView::IsDrawn() const { return !picture_.isNull() && pictureView_ == view_; }

std::int32_t ToolPathView::LineAt(const QPoint& at) const {
    const preview::Point p = view_.ToPicture(at.x(), at.y());
    const std::int32_t move =
        index_.NearestMove(scene_->Moves, p.X, p.Y, kHoverPixels * view_.MillimetresPerPixel());
    return move < 0 ? 0 : scene_->Moves[static_cast<std::size_t>(move)].Line;
}

// Never waits: the thread is told to stop and moved to stopped_, to be joined later. With
// requested_ cleared, the next paint can start a new thread even for the same view.
void ToolPathView::StopPainting() {
    // A picture already on its way from the stopped thread is left unused.
    ++request_;
    requested_ = false;
    if (!painter_)
        return;
    painter_->Stop->store(true);
    stopped_.push_back(std::move(*painter_));
    painter_.reset();
}

void ToolPathView::JoinEnded() {
    for (auto it = stopped_.begin(); it != stopped_.end();) {
        if (it->Done->load()) {
            it->Thread.join();
            it = stopped_.erase(it);
        } else {
            ++it;
        }
    }
}

void ToolPathView::RequestPicture() {
    // Hovering and highlighting repaint often; while this very view is being painted, its thread
    // is left to go on.
    if (requested_ && requestedView_ == view_)
        return;
    StopPainting();
    JoinEnded();
    requested_ = true;
    requestedView_ = view_;
    // Read after StopPainting has raised the number, so that it stays current until the next stop.
    const std::uint64_t request = request_;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(view_.Width() * ratio)),
                       static_cast<int>(std::ceil(view_.Height() * ratio)));
    // The thread holds what it draws; this widget joins it before it goes,
    // so the picture it posts always finds the widget.
    std::thread thread([this, levels = levels_, scene = scene_, check = check_, view = view_, stop,
                        done, pixels, ratio, request] {
        const auto path = levels->For(view);
        QImage image;
        // Building the level may have taken long; a thread stopped meanwhile skips the image and
        // posts nothing.
        if (!stop->load()) {
            image = QImage(pixels, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
        }
        if (!image.isNull() &&
            preview::PaintPathLayerImage(image, *scene, *path, view, *stop, check.get()))
            QMetaObject::invokeMethod(
                this,
                [this, image = std::move(image), view, request] {
                    OnPicturePainted(image, view, request);
                },
                Qt::QueuedConnection);
        // Set last, so that JoinEnded joins only threads with nothing left to do.
        done->store(true);
    });
    painter_ = Painter{std::move(thread), std::move(stop), std::move(done)};
}

void ToolPathView::OnPicturePainted(QImage image, preview::PreviewView view,
                                    std::uint64_t request) {
    // If request 5 is stopped and 6 started, a late picture from 5 is dropped here, and painter_
    // still belongs to 6.
    if (request != request_)
        return;
    if (painter_) {
        painter_->Thread.join();
        painter_.reset();
    }
    JoinEnded();
    requested_ = false;
    picture_ = std::move(image);
    pictureView_ = view;
    update();
}

void ToolPathView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!IsDrawn()) {
        painter.fillRect(rect(), Qt::white);
        if (!picture_.isNull()) {
            // The last picture where the current view puts it, until the
            // new one is ready.
            const preview::Point corner = pictureView_.ToPicture(0, 0);
            const preview::Point at = view_.ToPixel(corner.X, corner.Y);
            // A picture painted at 2 pixels per mm and shown in a view at 4 is drawn at twice its
            // size.
            const double scale = view_.PixelsPerMillimetre() / pictureView_.PixelsPerMillimetre();
            painter.drawImage(
                QRectF(at.X, at.Y, pictureView_.Width() * scale, pictureView_.Height() * scale),
                picture_);
        }
        // Only starts the thread: the image arrives by a queued call after this event, so IsDrawn
        // gives the same answer again below.
        RequestPicture();
    } else {
        painter.drawImage(QPointF(0, 0), picture_);
    }
    preview::PaintFindings(painter, *check_, view_);
    preview::PaintOverlay(painter, *scene_, view_, highlightLine_, hoverLine_);
    if (!IsDrawn()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect().adjusted(6, 4, -6, -4), Qt::AlignRight | Qt::AlignTop,
                         tr("drawing..."));
    }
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
    // Qt reports 120 for one notch. Finer devices send less: 30 is a quarter notch and zooms by
    // about 1.06, while -120 zooms by 0.8.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        ZoomAt(event->position().toPoint(), std::pow(kWheelStep, notches));
    event->accept();
}

void ToolPathView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragged_ = false;
        dragFrom_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ToolPathView::SetHover(std::int32_t line) {
    if (line == hoverLine_)
        return;
    hoverLine_ = line;
    update();
    emit LineHovered(line);
}

void ToolPathView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        // Until the mouse is 3 pixels away, across and down added, the press may still be a click.
        // The first pan then covers the whole way from the press, and later ones follow even
        // single pixels.
        if (!dragged_ && (at - dragFrom_).manhattanLength() < kClickPixels)
            return;
        dragged_ = true;
        PanBy(at - dragFrom_);
        dragFrom_ = at;
        return;
    }
    const std::int32_t line = LineAt(at);
    SetHover(line);
    if (line > 0)
        QToolTip::showText(event->globalPosition().toPoint(), tr("Line %1").arg(line), this);
    else
        QToolTip::hideText();
}

void ToolPathView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
        if (!dragged_)
            if (const std::int32_t line = LineAt(event->position().toPoint()); line > 0)
                emit LineClicked(line);
    }
}

void ToolPathView::leaveEvent(QEvent*) { SetHover(0); }

} // namespace ui
