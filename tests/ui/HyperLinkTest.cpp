/*
 * Puts link controls in real dialogs, feeds them synthetic mouse events and checks their colours,
 * font, target and the address they hand on. A recorder takes the place of the handler that opens
 * addresses, so a click is noted and answered with a chosen result instead of starting a browser.
 * It is created before the dialog in the click tests and therefore outlives it. The last test
 * needs no window: it checks the rule that decides which strings count as web addresses.
 */
#include "TestHome.h"
#include "UiTestSupport.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/StaticControl.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records the addresses that would be opened.
class AddressRecorder {
public:
    // started: whether a browser could be started.
    explicit AddressRecorder(bool started = true) {
        // The handler captures this object, so it must not stay installed once the recorder is
        // gone; the handler it replaces is kept for the destructor to put back.
        previous_ =
            platform::ui::SetOpenAddressHandler([this, started](const std::string& address) {
                opened_.push_back(address);
                // The link takes this as the outcome of the opening: false leads to the warning
                // box tested below.
                return started;
            });
    }
    ~AddressRecorder() { platform::ui::SetOpenAddressHandler(std::move(previous_)); }
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    platform::ui::OpenAddressHandler previous_;
    std::vector<std::string> opened_;
};

// Reads the palette rather than painted pixels, so the tests need no repaint before they compare.
QColor TextColour(const QWidget* control) { return control->palette().color(QPalette::WindowText); }

// Delivers the event directly, without moving the real pointer. sendEvent returns only after the
// control has handled it, so the event can live on the stack and the new state can be checked at
// once.
void Enter(QWidget* control) {
    QPointF at(3, 3);
    QEnterEvent enter(at, control->mapToGlobal(at), control->mapToGlobal(at));
    QApplication::sendEvent(control, &enter);
}

void Leave(QWidget* control) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
}

TEST(HyperLink, StatesColoursAndTheAddressOpened) {
    AddressRecorder addresses;
    ui::AboutDialog about;
    about.Create();
    about.show();
    ui::HyperLink& link = about.Link;
    ASSERT_TRUE(link.IsAttached());
    QWidget* control = about.Control(ui::AboutDialog::kLinkId);

    EXPECT_FALSE(link.Hover);
    EXPECT_FALSE(link.Visited);
    EXPECT_EQ(TextColour(control), QColor(0, 0, 255));
    EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(control->font().underline());
    EXPECT_EQ(control->toolTip(), QString());

    Enter(control);
    EXPECT_TRUE(link.Hover);
    EXPECT_EQ(TextColour(control), QColor(255, 0, 0));
    Leave(control);
    EXPECT_FALSE(link.Hover);
    EXPECT_EQ(TextColour(control), QColor(0, 0, 255));

    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(addresses.Opened().size(), 1u);
    EXPECT_EQ(addresses.Opened()[0], about.ItemText(ui::AboutDialog::kLinkId))
        << "the address opened is the caption shown";
    EXPECT_TRUE(link.Visited);
    // The pointer had left before the click, so this is the visited colour without hover.
    EXPECT_EQ(TextColour(control), QColor(5, 34, 143));
    Enter(control);
    EXPECT_EQ(TextColour(control), QColor(5, 34, 143)) << "visited wins over hover";
}

TEST(HyperLink, SaysSoWhenNoBrowserCanBeStarted) {
    AddressRecorder addresses(false);
    BoxRecorder boxes;
    ui::AboutDialog about;
    about.Create();
    about.show();
    QWidget* control = about.Control(ui::AboutDialog::kLinkId);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, 3));
    const std::string address = about.ItemText(ui::AboutDialog::kLinkId);
    // Exactly one box: a failed opening is reported once.
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, "No web browser could be started to open " + address +
                                            ".\r\n\r\nOpen the address in a browser yourself.");
    EXPECT_EQ(boxes.Requests()[0].Buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(boxes.Requests()[0].Icon, platform::BoxIcon::Warning);
    EXPECT_TRUE(about.Link.Visited) << "the link was used all the same";
}

TEST(HyperLink, UsesAnUnderlinedCopyOfItsOwnDialogsFont) {
    TestHome home;
    ui::AboutDialog about;
    about.Create();
    ui::MainWindow main;
    main.Create();
    main.KillTimer(ui::MainWindow::kModelPromptTimer);
    for (platform::ui::Dialog* dialog :
         {static_cast<platform::ui::Dialog*>(&about), static_cast<platform::ui::Dialog*>(&main)}) {
        // A copy, so underlining it leaves the dialog's own font alone. The comparison covers the
        // whole font, so a link with the right underline but another family or size fails too.
        QFont expected = dialog->font();
        expected.setUnderline(true);
        EXPECT_EQ(dialog->Control(1052)->font(), expected);
    }
    EXPECT_EQ(main.WebLink.Target, main.ItemText(1052));
    EXPECT_EQ(about.Link.Target, about.ItemText(1052));
}

TEST(HyperLink, OnlyWebAddressesAreHandedToTheDesktop) {
    struct Case {
        const char* Address;
        bool Opened;
    } cases[] = {
        {"www.tarnby.example", true},
        {"http://www.tarnby.example/", true},
        {"https://tarnby.example", true},
        {"/usr/bin/xterm", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ui::IsWebAddress(c.Address), c.Opened) << c.Address;
}

} // namespace
