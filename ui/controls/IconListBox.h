#pragma once

#include "ui/controls/IconListBoxItem.h"

#include <QColor>
#include <QObject>
#include <QRect>

#include <any>
#include <cstdint>
#include <string>

class QPainter;

namespace platform::ui {
class ImageList;
class ListBoxWidget;
} // namespace platform::ui

namespace ui {

// The owner-drawn list box behind the port list and the NC data list: each
// item shows an optional picture from an image list in a column on the left
// and a text of one or more lines beside it, vertically centred. Each item
// has a record (IconListBoxItem); a disabled item is drawn grey and its
// double-clicks do not reach the dialog.
//
// Attached to an owner-drawn list box control of a dialog by the dialog's
// first field exchange. User-interface thread only.
class IconListBox : public QObject {
    Q_OBJECT
public:
    static constexpr int kError = -1;      // position not in the list
    static constexpr int kErrorSpace = -2; // no memory for the item

    IconListBox() = default;
    ~IconListBox() override;

    bool IsAttached() const { return list_ != nullptr; }
    void Attach(QWidget* control);
    platform::ui::ListBoxWidget* Widget() const { return list_; }

    int AddItem(const std::string& text, int image);
    // Inserts the item before position (at the end for a position past it);
    // its position, or kError.
    int InsertItem(int position, const std::string& text, int image);
    void RemoveItem(int position);
    void RemoveAllItems();
    // Sets the record's fields that mask names (kField...); 0, or kError for
    // a position not in the list.
    int SetItemFields(int position, std::intptr_t userData, int image, std::uint32_t state,
                      std::uint32_t mask);
    int SetItemUserData(int position, std::intptr_t value);
    // The item's integer; -1 for a position not in the list.
    std::intptr_t GetItemUserData(int position) const;
    // Gives the item a value of the owner's, kept until the item goes; 0, or
    // kError for a position not in the list.
    int SetItemValue(int position, std::any value);
    // The item's value when it holds a T; nullptr when it holds none, holds
    // another type, or the position is not in the list.
    template <typename T> const T* ItemValue(int position) const {
        const IconListBoxItem* record = Record(position);
        return record ? std::any_cast<T>(&record->Value) : nullptr;
    }
    void SetItemEnabled(int position, bool enabled, bool redraw);
    bool IsItemEnabled(int position) const;
    void SetImageList(const platform::ui::ImageList* images);
    void FreeItemRecords();

    // The plain list box operations the panels use.
    int Count() const;
    int CurSel() const;
    void SetCurSel(int position); // selecting from code reports nothing
    std::string ItemText(int position) const;
    int ItemHeight(int position) const;
    // The record of an item; nullptr when it has none or the position is
    // not in the list.
    IconListBoxItem* Record(int position) const;

    // Measuring and drawing, as the list asks for them.
    int MeasureItem(int position) const;
    virtual void DrawItem(QPainter& painter, const QRect& itemRect, int position, bool selected,
                          bool focus, bool windowDisabled);
    virtual int FillTextBackground(int position, QPainter& painter, const QRect& itemRect,
                                   const QRect& area, const QColor& colour);
    virtual int FillImageBackground(int position, QPainter& painter, const QRect& itemRect,
                                    const QRect& column, const QColor& colour);
    virtual int DrawItemImage(int position, QPainter& painter, const QRect& itemRect,
                              const QRect& column, int image, bool disabled, bool selected);

private:
    // The item's record, made (zeroed) when it has none; position in the list.
    IconListBoxItem& RecordToSet(int position);
    bool ConsumeDoubleClick(const QPoint& point) const;
    void Invalidate();

    platform::ui::ListBoxWidget* list_ = nullptr;
    const platform::ui::ImageList* images_ = nullptr;
    std::int32_t imageWidth_ = 0;
    std::int32_t imageHeight_ = 0;
};

} // namespace ui
