/*
 * Shows the estimated time left at the right end of a window's status line, or of its title when
 * the status line has no room. Start begins the clock and the estimate, OnProgress feeds it the
 * share sent, and Refresh works out the text and its place anew. Until Start has run, reports are
 * ignored and nothing is shown.
 */
#include "ui/main/TimeLeftLabel.h"

#include "platform/ui/Dialog.h"
#include "serial/TransmitWorker.h"

#include <QFontMetrics>
#include <QLabel>

namespace ui {

namespace {

// Space kept between the line's own text and the time left, in pixels.
constexpr int kGap = 8;

} // namespace

TimeLeftLabel::TimeLeftLabel(platform::ui::Dialog& window, int statusId, int titleId)
    : window_(window), statusId_(statusId), titleId_(titleId) {}

TimeLeftLabel::~TimeLeftLabel() = default;

void TimeLeftLabel::Start(std::uint64_t totalBytes) {
    total_ = totalBytes;
    clock_.start();
    estimate_.emplace(0.0, totalBytes, serial::kChunkSize);
}

void TimeLeftLabel::OnProgress(int percent) {
    if (!estimate_)
        return;
    // The reports carry whole percents: the bytes written, to within one.
    const auto sent = static_cast<std::uint64_t>(static_cast<double>(total_) * percent / 100.0);
    // For 2000 bytes, a report of 37 percent counts as 740 sent; the clock's milliseconds become
    // seconds.
    estimate_->OnProgress(clock_.elapsed() / 1000.0, sent);
    Refresh();
}

void TimeLeftLabel::Refresh() {
    std::optional<double> seconds;
    if (estimate_ && !stopped_)
        seconds = estimate_->SecondsLeft(clock_.elapsed() / 1000.0);
    if (!seconds) {
        if (label_)
            label_->hide();
        return;
    }
    if (!label_) {
        label_ = new QLabel(&window_);
        label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label_->setObjectName(QStringLiteral("TimeLeft"));
    }
    const QString text = QString::fromStdString(job::TimeLeftText(*seconds));
    // Tried on every refresh, so the time can change lines as the status text grows or shrinks.
    onStatusLine_ = PlaceOn(statusId_, text);
    if (!onStatusLine_ && !PlaceOn(titleId_, text)) {
        label_->hide();
        return;
    }
    label_->setText(text);
    label_->show();
    label_->raise();
}

bool TimeLeftLabel::PlaceOn(int id, const QString& text) {
    QWidget* line = window_.Control(id);
    if (!line || !line->isVisibleTo(&window_))
        return false;
    label_->setFont(line->font());
    const QFontMetrics metrics(line->font());
    const QString own = QString::fromStdString(window_.ItemText(id));
    // The label covers the whole line, so both texts must fit side by side: 120 and 60 pixels need
    // 188.
    const int needed = metrics.horizontalAdvance(own) + kGap + metrics.horizontalAdvance(text);
    if (needed > line->width())
        return false;
    label_->setGeometry(line->geometry());
    return true;
}

void TimeLeftLabel::Stop() {
    // Later refreshes keep the label hidden, though reports still reach the estimate.
    stopped_ = true;
    if (label_)
        label_->hide();
}

std::string TimeLeftLabel::Text() const {
    // Relative to the window, so the text is also given while the window itself is not shown.
    return label_ && label_->isVisibleTo(&window_) ? label_->text().toStdString() : std::string();
}

} // namespace ui
