#include "ui/dialogs/ViewNcDialog.h"

#include "job/RingRewrite.h"
#include "platform/ui/Notifications.h"
#include "preview/JobCheck.h"
#include "preview/PreviewPainter.h"
#include "preview/PreviewScene.h"
#include "ui/dialogs/NcTextView.h"
#include "ui/dialogs/ToolPathView.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

namespace ui {

namespace {

// A row of samples of what the picture draws, each with its name; what the
// check found only when it found something. An entry that no longer fits
// the row begins a second one.
class Legend : public QWidget {
public:
    enum class Marks { None, OutsideThePlate, Overlap };

    Legend(QWidget* parent, Marks marks) : QWidget(parent), marks_(marks) {
        setMinimumHeight(RowHeight() * (marks == Marks::None ? 1 : 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const preview::PreviewColours c = preview::Colours();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        int x = 4, top = 0;
        // Draws one entry: its sample (sampleWidth pixels across, drawn
        // about the row's middle) and its name.
        auto entry = [&](int sampleWidth, const QString& text, const auto& sample) {
            const int textWidth = fontMetrics().horizontalAdvance(text) + 2;
            if (x > 4 && x + sampleWidth + 4 + textWidth > width() && top == 0) {
                x = 4;
                top = RowHeight();
            }
            sample(x, top + RowHeight() / 2);
            x += sampleWidth + 4;
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(x, top, textWidth, RowHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                       text);
            x += textWidth + 12;
        };
        auto line = [&](const QColor& colour, Qt::PenStyle style, const QString& text) {
            entry(18, text, [&](int at, int mid) {
                QPen pen(colour, 1.0, style);
                pen.setCosmetic(true);
                p.setPen(pen);
                p.drawLine(QPointF(at, mid + 0.5), QPointF(at + 18, mid + 0.5));
            });
        };
        auto thick = [&](const QColor& colour, const QString& text) {
            entry(18, text, [&](int at, int mid) {
                p.setPen(QPen(colour, 3.0));
                p.drawLine(QPointF(at, mid), QPointF(at + 18, mid));
            });
        };
        line(c.Cut, Qt::SolidLine, tr("cut"));
        line(c.Rapid, Qt::DashLine, tr("rapid"));
        line(c.Extents, Qt::DashLine, tr("extents"));
        entry(16, tr("plate"), [&](int at, int mid) {
            p.setPen(c.PlateEdge);
            p.setBrush(c.PlateFill);
            p.drawRect(QRectF(at, mid - 5, 16, 10));
            p.setBrush(Qt::NoBrush);
        });
        entry(12, tr("probe points"), [&](int at, int mid) {
            p.setPen(QPen(c.Probe, 1.5));
            p.drawEllipse(QPointF(at + 6, mid), 4.0, 4.0);
        });
        thick(c.Highlight, tr("chosen line"));
        if (marks_ == Marks::OutsideThePlate)
            thick(c.Finding, tr("outside the plate"));
        if (marks_ == Marks::Overlap)
            entry(30, tr("overlap, beyond one turn"), [&](int at, int mid) {
                p.fillRect(QRectF(at, mid - 5, 16, 10), c.Overlap);
                p.setPen(QPen(c.Finding, 3.0));
                p.drawLine(QPointF(at + 18, mid), QPointF(at + 30, mid));
            });
    }

private:
    int RowHeight() const { return fontMetrics().height() + 4; }

    Marks marks_;
};

// The sentences of the check, one a line.
QString FindingsText(const preview::JobCheck& check) {
    QStringList lines;
    for (const std::string& sentence : check.Sentences())
        lines << QString::fromStdString(sentence);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

std::string ViewCaption(const job::JobSettings& settings, bool ring) {
    if (!ring)
        return "Seen from above, as the job lies on the plate.";
    const bool inside = settings.ViseIndex == job::kViseInside;
    const bool mirrored = job::RingRewriteFor(settings).Mirror != 0;
    std::string caption = "The ring unwrapped, as the machine turns it (across: degrees around "
                          "the ring)";
    if (mirrored)
        caption += inside ? "; mirrored for the inside vise"
                          : "; turned half a turn, as this model's rotary vise holds it";
    return caption + ".";
}

ViewNcDialog::ViewNcDialog(QWidget* owner) : Dialog(kTemplateId, owner) {}

ViewNcDialog::~ViewNcDialog() { DestroyWindow(); }

void ViewNcDialog::DeclareMessageMap() {
    OnCommand(kFitId, platform::ui::BN_CLICKED, [this] {
        if (preview_)
            preview_->Fit();
    });
    OnMessage(platform::ui::WM_DESTROY, [this](std::uintptr_t, std::intptr_t) -> std::intptr_t {
        KeepSize();
        return 0;
    });
}

bool ViewNcDialog::OnInitDialog() {
    const bool focusFirst = Dialog::OnInitDialog();
    if (QWidget* box = Control(kTextId))
        BuildText(box);
    if (QWidget* frame = Control(kPreviewId))
        BuildPicture(frame);
    if (preview_ && text_) {
        connect(text_, &NcTextView::CurrentLineChanged, preview_, &ToolPathView::HighlightLine);
        connect(preview_, &ToolPathView::LineClicked, text_, &NcTextView::SetCurrentLine);
        connect(preview_, &ToolPathView::LineHovered, text_, &NcTextView::MarkLine);
    }
    // The template's size is the smallest; the text and the picture grow.
    startSize_ = size();
    Anchor(kTextId, false, true, false, false);
    Anchor(kFitId, false, false, false, false);
    Anchor(2, false, false, false, true);
    Anchor(kPreviewId, true, true, false, false);
    Anchor(1, false, false, true, false);
    setMinimumSize(startSize_);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    RestoreSize();
    return focusFirst;
}

void ViewNcDialog::BuildText(QWidget* box) {
    // The template's box stays (its place, its Tab stop) and hands the
    // focus to the lines shown over it.
    text_ = new NcTextView(box);
    text_->SetText(NcText);
    text_->setGeometry(box->rect());
    box->setFocusProxy(text_);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        edit->setReadOnly(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    box->installEventFilter(this);
}

void ViewNcDialog::BuildPicture(QWidget* frame) {
    // The picture fills the preview frame inside its one-pixel edge, above
    // its legend and caption.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    preview_ = new ToolPathView(frame);
    layout->addWidget(preview_, 1);
    // The line numbers of the picture are the lines of this text.
    preview::PreviewScene scene = preview::BuildPreviewScene(Settings, NcText, SizeField, 1);
    // The check "7. Transmit" makes before it builds the job, on this very
    // scene, so that its findings point at the moves drawn.
    preview::JobCheck check = preview::CheckJob(scene);
    const auto marks = check.Passed() ? Legend::Marks::None
                       : scene.Ring   ? Legend::Marks::Overlap
                                      : Legend::Marks::OutsideThePlate;
    layout->addWidget(new Legend(frame, marks));
    caption_ =
        new QLabel(QString::fromStdString(ViewCaption(Settings, scene.Ring.has_value())), frame);
    caption_->setWordWrap(true);
    caption_->setContentsMargins(4, 0, 4, 2);
    layout->addWidget(caption_);
    findings_ = new QLabel(frame);
    findings_->setWordWrap(true);
    findings_->setContentsMargins(4, 0, 4, 2);
    findings_->setText(FindingsText(check));
    QPalette red = findings_->palette();
    red.setColor(QPalette::WindowText, QColor(176, 0, 0));
    findings_->setPalette(red);
    findings_->setVisible(!check.Passed());
    layout->addWidget(findings_);
    preview_->SetScene(std::move(scene));
    preview_->SetCheck(std::move(check));
}

void ViewNcDialog::Anchor(int id, bool growsRight, bool growsDown, bool followsRight,
                          bool followsBottom) {
    if (QWidget* widget = Control(id))
        anchors_.push_back(
            {widget, widget->geometry(), growsRight, growsDown, followsRight, followsBottom});
}

void ViewNcDialog::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    if (startSize_.isEmpty())
        return;
    const int dx = std::max(0, width() - startSize_.width());
    const int dy = std::max(0, height() - startSize_.height());
    for (const Anchoring& a : anchors_) {
        QRect r = a.Start;
        r.adjust(0, 0, a.GrowsRight ? dx : 0, a.GrowsDown ? dy : 0);
        r.translate(a.FollowsRight ? dx : 0, a.FollowsBottom ? dy : 0);
        a.Widget->setGeometry(r);
    }
}

bool ViewNcDialog::eventFilter(QObject* watched, QEvent* event) {
    if (text_ && watched == Control(kTextId) && event->type() == QEvent::Resize)
        text_->setGeometry(static_cast<QWidget*>(watched)->rect());
    return Dialog::eventFilter(watched, event);
}

void ViewNcDialog::RestoreSize() {
    QSize wanted(settings::ReadInt(kWidthKey), settings::ReadInt(kHeightKey));
    if (wanted.width() <= 0 || wanted.height() <= 0)
        return;
    // Never larger than the screen's room, never smaller than the template.
    if (const QScreen* screen = this->screen())
        wanted = wanted.boundedTo(screen->availableSize());
    resize(wanted.expandedTo(startSize_));
}

void ViewNcDialog::KeepSize() {
    // A maximized dialog keeps the size it had before.
    if (startSize_.isEmpty() || isMaximized() || isFullScreen())
        return;
    // Only how the dialog opens next time: a failed write is not worth a
    // message, and this dialog keeps its size all the same.
    static_cast<void>(settings::WriteInt(kWidthKey, width()));
    static_cast<void>(settings::WriteInt(kHeightKey, height()));
}

} // namespace ui
