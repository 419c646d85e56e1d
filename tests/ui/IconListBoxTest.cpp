/*
 * Exercises a list box whose items carry a picture index, state flags, user data and a typed
 * value, hosted in a small dialog built from a template. Each test gets a fresh, visible dialog
 * and a one-picture image list, which it attaches only when it needs it. The first tests check the
 * records and the lifetime of values, the next the item heights. The drawing tests then grab the
 * viewport and sample pixels at places computed from the item rectangles, and the last ones send
 * mouse events to see what reaches the dialog.
 */
#include "ui/controls/IconListBox.h"
#include "UiTestSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListBoxWidget.h"
#include "platform/ui/Notifications.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::ui::ControlKind;

// Ties together the template, the double-click handler and the data exchange, which must all name
// the same control.
constexpr int kListId = 10;

// The variable owner-draw style lets items differ in height, which the height test relies on. The
// box ends at 7 + 145 = 152 and 7 + 120 = 127, inside the 160 by 140 dialog.
constexpr platform::ui::ControlTemplate kControls[] = {
    {kListId, ControlKind::ListBox,
     platform::ui::kNotify | platform::ui::kOwnerDrawVariable | platform::ui::kHasStrings |
         platform::ui::kNoIntegralHeight | platform::ui::kBorder | platform::ui::kVScroll |
         platform::ui::kTabStop,
     "", 7, 7, 145, 120},
};
constexpr platform::ui::DialogTemplate kTemplate{9001, "List", "MS Sans Serif",        9,
                                                 160,  140,    platform::ui::kCaption, kControls};

// A dialog with one IconListBox that counts the double-clicks it receives.
class ListDialog : public platform::ui::Dialog {
public:
    ListDialog() : Dialog(kTemplate) {}
    // Takes the window down while List and the counter still exist, as members are destroyed only
    // after this body.
    ~ListDialog() override { DestroyWindow(); }
    ui::IconListBox List;
    int DoubleClicks = 0;

protected:
    void DeclareMessageMap() override {
        OnCommand(kListId, platform::ui::LBN_DBLCLK, [this] { ++DoubleClicks; });
    }
    // Binds List to the created control; until then it has no widget for the tests to use.
    void DoDataExchange(platform::ui::DataExchange& dx) override { dx.Control(kListId, List); }
};

class IconListBoxTest : public testing::Test {
protected:
    void SetUp() override {
        dialog_ = std::make_unique<ListDialog>();
        dialog_->Create();
        dialog_->show();
        images_ = platform::ui::ImageList::FromBitmap(136, 32);
        // Index 0 is thus the only picture there is, and the tests use -1 for an item without one.
        ASSERT_EQ(images_.Count(), 1);
    }
    ui::IconListBox& List() { return dialog_->List; }
    // The layout is forced first, because item views may postpone it and the picture would then
    // show old positions.
    QImage Shot() {
        List().Widget()->doItemsLayout();
        return List().Widget()->viewport()->grab().toImage();
    }
    // The rectangle is in viewport coordinates, the same as those of the grabbed picture, so its
    // corners can index pixels directly.
    QRect ItemRect(int position) {
        List().Widget()->doItemsLayout();
        return List().Widget()->visualItemRect(List().Widget()->item(position));
    }
    // Taken from the active colour group, as is the highlight, so the expected colours don't
    // depend on which window is active.
    QColor Base() { return List().Widget()->palette().color(QPalette::Active, QPalette::Base); }
    QColor Highlight() {
        return List().Widget()->palette().color(QPalette::Active, QPalette::Highlight);
    }

    std::unique_ptr<ListDialog> dialog_;
    platform::ui::ImageList images_;
};

TEST_F(IconListBoxTest, RecordOperationsAndOutOfRangeAnswers) {
    ui::IconListBox& list = List();
    ASSERT_TRUE(list.IsAttached());
    EXPECT_EQ(list.AddItem("first", 0), 0);
    EXPECT_EQ(list.AddItem("second", -1), 1);
    ui::IconListBoxItem* record = list.Record(1);
    ASSERT_NE(record, nullptr);
    // What a new item holds before anything is set: no value, no flags, and user data 0 rather
    // than the -1 that stands for a missing item.
    EXPECT_EQ(record->UserData, 0);
    EXPECT_FALSE(record->Value.has_value());
    EXPECT_EQ(record->Image, -1);
    EXPECT_EQ(record->State, 0u);
    EXPECT_EQ(record->TextFormat, 0u);

    EXPECT_EQ(list.SetItemUserData(0, 7), 0);
    EXPECT_EQ(list.SetItemValue(0, std::string("job")), 0);
    EXPECT_EQ(list.GetItemUserData(0), 7);
    // Asserted, not expected, since the next check dereferences the pointer.
    ASSERT_NE(list.ItemValue<std::string>(0), nullptr);
    EXPECT_EQ(*list.ItemValue<std::string>(0), "job");
    EXPECT_EQ(list.ItemValue<int>(0), nullptr) << "a value of another type is none";
    EXPECT_EQ(list.ItemValue<std::string>(1), nullptr) << "an item without a value";
    // The mask names only image and state, so 3 and 1 are stored while the user data 5 is dropped.
    // State 1 is what disables the item.
    EXPECT_EQ(list.SetItemFields(1, 5, 3, 1, ui::kFieldImage | ui::kFieldState), 0);
    EXPECT_EQ(list.Record(1)->Image, 3);
    EXPECT_EQ(list.Record(1)->UserData, 0) << "fields outside the mask stay";
    EXPECT_FALSE(list.IsItemEnabled(1));

    // With two items these are just below the range, just past its end and far outside. Reads
    // answer -1 or null, a missing item counts as enabled, and the calls that would change or
    // remove something leave the count at 2.
    for (int outside : {-1, 2, 100}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(list.GetItemUserData(outside), -1);
        EXPECT_EQ(list.ItemValue<std::string>(outside), nullptr);
        EXPECT_EQ(list.SetItemValue(outside, std::string("lost")), ui::IconListBox::kError);
        EXPECT_EQ(list.SetItemFields(outside, 1, 0, 0, ui::kFieldUserData), -1);
        EXPECT_TRUE(list.IsItemEnabled(outside));
        list.SetItemEnabled(outside, false, true);
        list.RemoveItem(outside);
    }
    EXPECT_EQ(list.Count(), 2);

    list.SetItemEnabled(1, true, true);
    EXPECT_TRUE(list.IsItemEnabled(1));
    // The state changes whether the last argument is true, as above, or false.
    list.SetItemEnabled(0, false, false);
    EXPECT_FALSE(list.IsItemEnabled(0));
    EXPECT_EQ(list.Record(0)->State, ui::kItemDisabled);
}

TEST_F(IconListBoxTest, AnItemsValueGoesWithTheItem) {
    ui::IconListBox& list = List();
    auto params = std::make_shared<const std::string>("20x10 FT1 50 0 0");
    // A weak pointer observes the string without keeping it alive.
    const std::weak_ptr<const std::string> watched = params;
    list.AddItem("a", -1);
    list.AddItem("b", -1);
    // Moved in, so the list holds the only owning reference and removing the item must free the
    // string.
    list.SetItemValue(0, std::move(params));
    auto kept = std::make_shared<const std::string>("kept by the owner too");
    list.SetItemValue(1, kept);
    list.RemoveItem(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(watched.expired()) << "the removed item's value went with it";
    // Item "b" has moved up to position 0, so clearing the list meets one item with a value and
    // one without.
    list.AddItem("c", -1);
    list.RemoveAllItems();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(kept.use_count(), 1) << "the list let its copy go";
}

TEST_F(IconListBoxTest, ItemHeights) {
    ui::IconListBox& list = List();
    QFontMetrics system(platform::ui::SystemFont());
    const int width = list.Widget()->viewport()->width();
    // The rectangle has the viewport's width and no height; word wrapping lets it grow downwards,
    // and the resulting height is what the text needs.
    auto measured = [&](const char* text) {
        return system
            .boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, QString::fromLatin1(text))
            .height();
    };
    // Without an image list: the text's height plus 4.
    list.AddItem("one line", -1);
    EXPECT_EQ(list.ItemHeight(0), measured("one line") + 4);

    list.SetImageList(&images_);
    list.AddItem("one line", -1);
    EXPECT_EQ(list.ItemHeight(1), 40) << "a line lower than 36 pixels: image height + 4 + 4";
    list.AddItem("name.dat\r\n999B\r\nCreated on Jan 01, 09:30", -1);
    // Measured with plain line feeds although the item has CR LF: the pair must count as one line
    // break, not two.
    const int three = measured("name.dat\n999B\nCreated on Jan 01, 09:30");
    EXPECT_GT(three, measured("one line") * 2);
    // The 32-pixel picture plus 4 gives the minimum of 36. Text measuring 48 would make 52, while
    // a short line gives 36 + 4 = 40 as above.
    EXPECT_EQ(list.ItemHeight(2), std::max(three, 36) + 4);
}

TEST_F(IconListBoxTest, SelectedEnabledItemHasHighlightBehindPictureAndText) {
    ui::IconListBox& list = List();
    list.SetImageList(&images_);
    list.AddItem("selected", 0);
    list.AddItem("other", 0);
    list.SetCurSel(0);
    QImage shot = Shot();
    QRect item = ItemRect(0);
    // This point lies beside and below the picture, so it shows the background of the column and
    // not the image.
    EXPECT_EQ(shot.pixelColor(item.left() + 1, item.bottom() - 1), Highlight()) << "image column";
    EXPECT_EQ(shot.pixelColor(item.right() - 2, item.center().y()), Highlight()) << "text area";
    QRect other = ItemRect(1);
    EXPECT_EQ(shot.pixelColor(other.right() - 2, other.center().y()), Base());
}

TEST_F(IconListBoxTest, DisabledSelectedItemKeepsTheWindowColourAndHasNoFocusRectangle) {
    ui::IconListBox& list = List();
    list.SetImageList(&images_);
    list.AddItem("busy port", 0);
    list.SetItemEnabled(0, false, true);
    // The list gets the focus before the selection, as a missing focus frame would prove nothing
    // without it.
    list.Widget()->setFocus();
    list.SetCurSel(0);
    QImage shot = Shot();
    QRect item = ItemRect(0);
    EXPECT_EQ(shot.pixelColor(item.left() + 1, item.bottom() - 1), Base());
    EXPECT_EQ(shot.pixelColor(item.right() - 2, item.center().y()), Base());
    EXPECT_EQ(shot.pixelColor(item.right(), item.center().y()), Base()) << "no focus frame";
    // The picture is drawn greyed: no saturated pixel left.
    bool coloured = false;
    // Covers the 32 by 32 pixels of the picture. Pure grey has saturation 0 and a full colour 255,
    // so the limit of 60 tolerates a slight tint only.
    for (int y = item.top() + 2; y < item.top() + 34; ++y)
        for (int x = item.left() + 3; x < item.left() + 35; ++x)
            coloured = coloured || shot.pixelColor(x, y).saturation() > 60;
    EXPECT_FALSE(coloured);
}

TEST_F(IconListBoxTest, ItemWithoutPictureKeepsAnEmptyColumnAndWithoutImageListTextStartsLeft) {
    ui::IconListBox& list = List();
    // Scans column by column from the left, so the first dark pixel found gives the smallest
    // offset from the item's edge. An item without any gives -1, which fails both lower bounds
    // below.
    auto firstInk = [&](const QImage& shot, const QRect& item) {
        for (int x = item.left(); x < item.right(); ++x)
            for (int y = item.top(); y < item.bottom(); ++y)
                if (shot.pixelColor(x, y).lightness() < 128)
                    return x - item.left();
        return -1;
    };
    list.AddItem("Text", -1);
    int withoutList = firstInk(Shot(), ItemRect(0));
    EXPECT_GE(withoutList, 0);
    EXPECT_LT(withoutList, 4);
    list.SetImageList(&images_);
    // The item is added anew so that it is measured and laid out with the image list in place.
    list.RemoveAllItems();
    list.AddItem("Text", -1);
    QImage shot = Shot();
    EXPECT_GE(firstInk(shot, ItemRect(0)), 32 + 6) << "the image column stays empty";
}

TEST_F(IconListBoxTest, DoubleClickOnADisabledItemDoesNotReachTheDialog) {
    ui::IconListBox& list = List();
    list.SetImageList(&images_);
    list.AddItem("enabled", 0);
    list.AddItem("disabled", 0);
    list.SetItemEnabled(1, false, true);
    QWidget* viewport = list.Widget()->viewport();
    // The disabled item comes first, so the counter must still be 0; each later step may then add
    // exactly one.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, ItemRect(1).center());
    EXPECT_EQ(dialog_->DoubleClicks, 0);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, ItemRect(0).center());
    EXPECT_EQ(dialog_->DoubleClicks, 1);
    // No item lies under this point, and a position without an item is not treated as disabled, so
    // the dialog hears of it.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, ItemRect(1).bottom() + 20));
    EXPECT_EQ(dialog_->DoubleClicks, 2) << "empty space below the items";
}

TEST_F(IconListBoxTest, SelectingFromCodeReportsNothingButTheOperatorsClickDoes) {
    int changes = 0;
    QObject::connect(List().Widget(), &platform::ui::ListBoxWidget::SelectionChangedByUser,
                     [&] { ++changes; });
    List().AddItem("a", -1);
    List().AddItem("b", -1);
    // Selects "b", so the later click on "a" is a real change of selection and not a click on the
    // current item.
    List().SetCurSel(1);
    EXPECT_EQ(changes, 0);
    QTest::mouseClick(List().Widget()->viewport(), Qt::LeftButton, {}, ItemRect(0).center());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(List().CurSel(), 0);
}

} // namespace
