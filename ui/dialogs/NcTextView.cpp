/*
 * Shows a long text as a list of numbered rows without copying it. SetText hands the caller's
 * bytes to the model, which scans them once for line starts; rows are then cut from those same
 * bytes whenever painting, Line or SelectedText asks. The delegate reads the line count and the
 * marked line back from the view as it paints. Rows count from 0 in the model, lines from 1 in the
 * view's own methods, where 0 means none.
 */
#include "ui/dialogs/NcTextView.h"

#include "platform/ui/TextConversion.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

// The rows: the number of lines and where every kStride-th line starts; a
// line is found from the start before it (a few hundred bytes to read), so
// that a text of millions of lines costs a few kilobytes here.
class NcTextView::Lines : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    static constexpr std::size_t kStride = 64;

    void SetText(std::string_view text) {
        beginResetModel();
        // Set before the scan, because EndOfLine reads text_ and not the parameter.
        text_ = text;
        lines_ = 0;
        starts_.clear();
        // Each pass moves on by at least one byte, so the scan ends. A break at the very end opens
        // no further row: "a\r\nb\r\n" has two lines, and an empty text has none.
        for (std::size_t at = 0; at < text.size(); at = EndOfLine(at).second) {
            if (lines_ % kStride == 0)
                starts_.push_back(at);
            ++lines_;
        }
        starts_.shrink_to_fit();
        endResetModel();
    }

    std::string_view Line(int row) const {
        if (row < 0 || static_cast<std::size_t>(row) >= lines_)
            return {};
        std::size_t at = starts_[static_cast<std::size_t>(row) / kStride];
        for (std::size_t skip = static_cast<std::size_t>(row) % kStride; skip > 0; --skip)
            at = EndOfLine(at).second;
        return text_.substr(at, EndOfLine(at).first - at);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines_);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const std::string_view line = Line(index.row());
        return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    // Where the line starting at `at` ends, and where the next one starts
    // (past its CR LF, CR or LF).
    std::pair<std::size_t, std::size_t> EndOfLine(std::size_t at) const {
        // Without a further break the search gives npos, which min turns into the end of the text.
        // For "A\r\nB" from 0 the result is {1, 3}: CR LF counts as one break.
        const std::size_t end = std::min(text_.find_first_of("\r\n", at), text_.size());
        std::size_t next = end;
        if (next < text_.size())
            next +=
                text_[next] == '\r' && next + 1 < text_.size() && text_[next + 1] == '\n' ? 2 : 1;
        return {end, next};
    }

    std::string_view text_;
    std::size_t lines_ = 0;
    std::vector<std::size_t> starts_; // of lines 0, kStride, 2 kStride...
};

// Each row as "number  text": the numbers right-aligned in a grey gutter
// wide enough for the last line's number; the marked line on a light tint.
class NcTextView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(NcTextView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int gutter = Gutter(option.fontMetrics);
        const int line = index.row() + 1;
        QRect number = option.rect;
        number.setWidth(gutter);
        painter->fillRect(number, option.palette.color(QPalette::AlternateBase));
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(number.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(line));
        // The base class draws the text through a copy of the option whose left edge lies past the
        // gutter. The tint goes down first so that the text lands on it; a selected row keeps its
        // selection colour instead.
        QStyleOptionViewItem text = option;
        text.rect.setLeft(option.rect.left() + gutter);
        if (line == view_->MarkedLine() && !(option.state & QStyle::State_Selected))
            painter->fillRect(text.rect, QColor(220, 235, 255));
        QStyledItemDelegate::paint(painter, text, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(size.width() + Gutter(option.fontMetrics));
        return size;
    }

private:
    int Gutter(const QFontMetrics& metrics) const {
        // The width follows the line count and not the row, which keeps the texts aligned: 45
        // lines still get room for three digits, 12000 lines for five.
        const int digits = static_cast<int>(QString::number(view_->LineCount()).size());
        return metrics.horizontalAdvance(QString(std::max(digits, 3), QLatin1Char('9'))) + 10;
    }

    NcTextView* view_;
};

NcTextView::NcTextView(QWidget* parent) : QListView(parent), lines_(new Lines(this)) {
    setModel(lines_);
    setItemDelegate(new Delegate(this));
    // One height for every row: the view never measures a million rows.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // Connected after setModel, which gives the view a new selection model; a connection made to
    // an earlier one would stay silent.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                emit CurrentLineChanged(current.isValid() ? current.row() + 1 : 0);
            });
}

NcTextView::~NcTextView() = default;

void NcTextView::SetText(std::string_view text) {
    lines_->SetText(text);
    marked_ = 0;
}

std::int32_t NcTextView::LineCount() const { return lines_->rowCount(); }

std::string_view NcTextView::Line(std::int32_t line) const { return lines_->Line(line - 1); }

std::int32_t NcTextView::CurrentLine() const {
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

void NcTextView::SetCurrentLine(std::int32_t line) {
    const QModelIndex index = lines_->index(line - 1);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void NcTextView::MarkLine(std::int32_t line) {
    if (line == marked_)
        return;
    marked_ = line;
    // For 0 the index is invalid, so nothing scrolls, but the repaint below still removes the
    // tint.
    const QModelIndex index = lines_->index(line - 1);
    if (index.isValid())
        scrollTo(index, QAbstractItemView::EnsureVisible);
    viewport()->update();
}

std::string NcTextView::SelectedText() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    // The selection model promises no row order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::string text;
    for (const QModelIndex& row : rows) {
        text += lines_->Line(row.row());
        text += "\r\n";
    }
    return text;
}

void NcTextView::CopySelection() const {
    QApplication::clipboard()->setText(platform::ui::DisplayText(SelectedText()));
}

void NcTextView::keyPressEvent(QKeyEvent* event) {
    // The base class would copy only the current row, not the whole selection.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace ui
