/*
 * Adds a record, an optional picture and wrapped text to each item of a list box widget, keeping
 * the record's pointer as an integer in the item's data. Attach comes first, since it sets the
 * list pointer the other methods work on. Inserting stores text, record and measured height;
 * painting runs from the delegate to DrawItem, which calls the virtual fill and picture steps.
 * Records are freed here by hand, because the widget sees them only as integers.
 */
#include "ui/controls/IconListBox.h"

#include "platform/ui/DialogUnits.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListBoxWidget.h"
#include "platform/ui/TextConversion.h"

#include <QFontMetrics>
#include <QListWidgetItem>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

// Qt::UserRole itself holds the item's text bytes, so the record pointer takes the next role.
constexpr int kRecordRole = Qt::UserRole + 1;
// Shared by measuring and drawing, so both treat wrapping and tabs alike.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

// Routes the view's measuring and drawing to the IconListBox; once that is
// gone (its window is being torn down) nothing is drawn.
class Delegate : public QStyledItemDelegate {
public:
    Delegate(IconListBox& owner, QObject* parent) : QStyledItemDelegate(parent), owner_(&owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!owner_)
            return;
        // DrawItem changes pen and brush; save and restore keep that from leaking into the next
        // item.
        painter->save();
        owner_->DrawItem(
            *painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0,
            (option.state & QStyle::State_HasFocus) != 0, !(option.state & QStyle::State_Enabled));
        painter->restore();
    }

    // Returns the height InsertItem stored; nothing is measured again here.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(option.rect.width(), owner_ ? owner_->ItemHeight(index.row()) : 0);
    }

private:
    // Turns null by itself when the IconListBox is destroyed; the delegate is a child of the list
    // and can outlive it.
    QPointer<IconListBox> owner_;
};

} // namespace

// If the list went first, the Destroying handler has already freed the records and cleared list_.
IconListBox::~IconListBox() {
    if (list_)
        FreeItemRecords();
}

// Ignores a widget of another type and any second call while a list is attached.
void IconListBox::Attach(QWidget* control) {
    auto* list = qobject_cast<platform::ui::ListBoxWidget*>(control);
    if (!list || list_)
        return;
    list_ = list;
    list->setItemDelegate(new Delegate(*this, list));
    list->setUniformItemSizes(false);
    list->SetDoubleClickFilter([this](const QPoint& point) { return ConsumeDoubleClick(point); });
    // The records go with the window, as on its destruction.
    connect(list, &platform::ui::ListBoxWidget::Destroying, this, [this] {
        // Must run while the items still exist, as the records are found through them; clearing
        // list_ afterwards makes later calls see no list.
        FreeItemRecords();
        list_ = nullptr;
    });
}

IconListBoxItem* IconListBox::Record(int position) const {
    if (!list_ || position < 0 || position >= list_->count())
        return nullptr;
    quintptr word = list_->item(position)->data(kRecordRole).value<quintptr>();
    // Both 0 (also what an unset role yields) and -1 mean that the item has no record.
    if (word == 0 || word == static_cast<quintptr>(-1))
        return nullptr;
    return reinterpret_cast<IconListBoxItem*>(word);
}

int IconListBox::Count() const { return list_ ? list_->count() : 0; }

int IconListBox::CurSel() const { return list_ ? list_->currentRow() : -1; }

void IconListBox::SetCurSel(int position) {
    if (!list_)
        return;
    // A position outside the list, such as -1, clears the selection.
    if (position < 0 || position >= list_->count()) {
        list_->setCurrentRow(-1);
        list_->clearSelection();
        return;
    }
    list_->setCurrentRow(position);
}

std::string IconListBox::ItemText(int position) const {
    if (!list_ || position < 0 || position >= list_->count())
        return {};
    return list_->item(position)->data(Qt::UserRole).toByteArray().toStdString();
}

int IconListBox::ItemHeight(int position) const {
    if (!list_ || position < 0 || position >= list_->count())
        return 0;
    return list_->item(position)->data(Qt::SizeHintRole).toSize().height();
}

int IconListBox::AddItem(const std::string& text, int image) {
    return InsertItem(Count(), text, image);
}

// The new record belongs to the item's slot from here on and is deleted by RemoveItem or
// FreeItemRecords.
int IconListBox::InsertItem(int position, const std::string& text, int image) {
    if (!list_ || position < 0)
        return kError;
    auto* item = new QListWidgetItem;
    // The text as given (CR LF breaks included); the view shows it drawn.
    item->setData(Qt::UserRole, QByteArray::fromStdString(text));
    auto* record = new IconListBoxItem;
    record->Image = image;
    item->setData(kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
    // With 3 items, position 7 becomes 3, so the returned value is where the item really is.
    position = std::min(position, list_->count());
    // Insertion precedes measuring because MeasureItem reads the text back by position.
    list_->insertItem(position, item);
    // The list has items of their own height: each is measured once, when
    // it is added.
    item->setData(Qt::SizeHintRole, QSize(list_->viewport()->width(), MeasureItem(position)));
    return position;
}

void IconListBox::RemoveItem(int position) {
    if (!list_ || position < 0 || position >= list_->count())
        return;
    // The record goes first: it is looked up by position, which takeItem would hand to the
    // following item.
    delete Record(position);
    delete list_->takeItem(position);
}

void IconListBox::RemoveAllItems() {
    if (!list_)
        return;
    // clear() destroys the items but not the records their integers point to.
    FreeItemRecords();
    list_->clear();
}

// A mask of 5 sets UserData and Image and leaves State alone. No repaint is requested.
int IconListBox::SetItemFields(int position, std::intptr_t userData, int image, std::uint32_t state,
                               std::uint32_t mask) {
    if (!list_ || position < 0 || position >= list_->count())
        return kError;
    IconListBoxItem& record = RecordToSet(position);
    if (mask & kFieldUserData)
        record.UserData = userData;
    if (mask & kFieldImage)
        record.Image = image;
    if (mask & kFieldState)
        record.State = state;
    return 0;
}

IconListBoxItem& IconListBox::RecordToSet(int position) {
    IconListBoxItem* record = Record(position);
    if (!record) {
        record = new IconListBoxItem;
        // The struct's own default is -1, no picture; a record made late starts with picture 0
        // instead.
        record->Image = 0; // a zeroed record
        list_->item(position)->setData(kRecordRole,
                                       QVariant::fromValue(reinterpret_cast<quintptr>(record)));
    }
    return *record;
}

int IconListBox::SetItemUserData(int position, std::intptr_t value) {
    return SetItemFields(position, value, 0, 0, kFieldUserData);
}

// An item without a record gives 0. A stored -1 looks the same as a bad position.
std::intptr_t IconListBox::GetItemUserData(int position) const {
    if (!list_ || position < 0 || position >= list_->count())
        return -1;
    IconListBoxItem* record = Record(position);
    return record ? record->UserData : 0;
}

int IconListBox::SetItemValue(int position, std::any value) {
    if (!list_ || position < 0 || position >= list_->count())
        return kError;
    RecordToSet(position).Value = std::move(value);
    return 0;
}

// An item without a record stays enabled, as none is created here. With redraw false the repaint
// is left to the caller.
void IconListBox::SetItemEnabled(int position, bool enabled, bool redraw) {
    if (IconListBoxItem* record = Record(position)) {
        if (enabled)
            record->State &= ~kItemDisabled;
        else
            record->State |= kItemDisabled;
    }
    if (redraw)
        Invalidate();
}

bool IconListBox::IsItemEnabled(int position) const {
    IconListBoxItem* record = Record(position);
    return !record || (record->State & kItemDisabled) == 0;
}

// Keeps only the pointer, so the image list must stay alive while it is set here. Heights already
// stored are not measured again, so set it before adding items that need room for pictures.
void IconListBox::SetImageList(const platform::ui::ImageList* images) {
    images_ = images;
    imageWidth_ = images ? images->ImageSize().width() : 0;
    imageHeight_ = images ? images->ImageSize().height() : 0;
    Invalidate();
}

void IconListBox::FreeItemRecords() {
    if (!list_)
        return;
    for (int position = list_->count() - 1; position >= 0; --position) {
        QListWidgetItem* item = list_->item(position);
        quintptr word = item->data(kRecordRole).value<quintptr>();
        // A word of 0 passes this test, but deleting a null pointer does nothing; zeroing the word
        // below therefore makes repeated calls harmless.
        if (word != static_cast<quintptr>(-1))
            delete reinterpret_cast<IconListBoxItem*>(word);
        item->setData(kRecordRole, QVariant::fromValue(quintptr{0}));
    }
}

int IconListBox::MeasureItem(int position) const {
    // Measured in the device context that the list's window gives, before
    // its own font is selected: the system font.
    QFontMetrics metrics(platform::ui::SystemFont());
    QString text = platform::ui::DisplayText(ItemText(position));
    // The zero height does not limit the result; only the width decides where lines wrap.
    QRect bounds(0, 0, list_->viewport()->width(), 0);
    // Text 30 high with pictures 32 high gives max(30, 36) + 4 = 40.
    int height = metrics.boundingRect(bounds, kTextFlags, text).height();
    if (images_)
        height = std::max(height, imageHeight_ + 4);
    return height + 4;
}

// Paints back to front: backgrounds, picture, text, focus frame. An item without a record is not
// painted at all.
void IconListBox::DrawItem(QPainter& painter, const QRect& itemRect, int position, bool selected,
                           bool focus, bool windowDisabled) {
    const QPalette& palette = list_->palette();
    const QColor window = palette.color(QPalette::Active, QPalette::Base);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);

    IconListBoxItem* record = Record(position);
    if (!record)
        return;
    const bool disabled = windowDisabled || (record->State & kItemDisabled) != 0;

    const QRect& r = itemRect;
    // A picture 16 wide makes a column of 22, 3 spare on each side; the text area starts right
    // after it and keeps its right edge.
    QRect column = images_ ? QRect(r.left(), r.top(), imageWidth_ + 6, imageHeight_ + 4) : QRect();
    QRect area = r;
    if (images_)
        area.setLeft(column.left() + column.width());
    QString label = platform::ui::DisplayText(ItemText(position));
    QRect textRect =
        painter.fontMetrics().boundingRect(area, kTextFlags | record->TextFormat, label);
    // Centres the text block: 30 high in an area of 40, it starts 5 below the top.
    textRect.moveTop(area.top() + (area.height() - textRect.height()) / 2);
    textRect.moveLeft(area.left());

    if (images_)
        FillImageBackground(position, painter, r, column,
                            selected && !disabled ? highlight : window);

    QColor textColour;
    QColor background;
    // Disabled wins over selected, so a selected disabled item shows no highlight.
    if (disabled) {
        textColour = palette.color(QPalette::Disabled, QPalette::Text);
        background = window;
    } else if (selected) {
        // Inverts the normal text colour: black 000000 becomes white FFFFFF. The mask drops the
        // alpha bits.
        textColour = QColor::fromRgb(~text.rgb() & 0xFFFFFFu);
        background = highlight;
    } else {
        textColour = text;
        background = window;
    }
    FillTextBackground(position, painter, r, area, background);

    if (images_)
        DrawItemImage(position, painter, r, column, record->Image, disabled, selected);

    painter.setPen(textColour);
    painter.drawText(textRect, kTextFlags | static_cast<int>(record->TextFormat), label);

    if (focus && !disabled) {
        QPen pen(textColour, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline extends one pixel past the rectangle's width and height, so it is
        // shrunk to stay inside the item.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// An override can replace this step; DrawItem ignores the returned value.
int IconListBox::FillTextBackground(int, QPainter& painter, const QRect&, const QRect& area,
                                    const QColor& colour) {
    painter.fillRect(area, colour);
    return 0;
}

int IconListBox::FillImageBackground(int, QPainter& painter, const QRect& itemRect,
                                     const QRect& column, const QColor& colour) {
    // As wide as the image column and as high as the item.
    painter.fillRect(QRect(column.left(), column.top(), column.width(), itemRect.height()), colour);
    return 0;
}

int IconListBox::DrawItemImage(int, QPainter& painter, const QRect&, const QRect& column, int image,
                               bool disabled, bool) {
    if (!images_)
        return 0;
    QPixmap picture = disabled ? images_->DisabledImage(image) : images_->Image(image);
    // With a null picture the column keeps just its background. Otherwise the picture sits near
    // the item's top, not centred like the text.
    if (!picture.isNull())
        painter.drawPixmap(QRect(column.left() + 3, column.top() + 2, imageWidth_, imageHeight_),
                           picture);
    return 0;
}

// True only over a disabled item; double-clicks on empty space or enabled items are not consumed.
bool IconListBox::ConsumeDoubleClick(const QPoint& point) const {
    QModelIndex index = list_->indexAt(point);
    return index.isValid() && !IsItemEnabled(index.row());
}

void IconListBox::Invalidate() {
    // update() queues the repaint, so several changes in a row can share one.
    if (list_)
        list_->viewport()->update();
}

} // namespace ui
