// The NC data list's actions where a desktop user looks for them: the
// list's context menu, the window's shortcuts and files dropped on the
// window, each doing what its button (or "Open...") does.
#include "ui/main/NcDataActions.h"
#include "PanelFixture.h"
#include "platform/ui/ListBoxWidget.h"
#include "support/CaseName.h"
#include "ui/dialogs/ViewNcDialog.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>

namespace {

namespace id = ui::id;

constexpr char kFlatFields[] = "20x10 FT1 50 0 0";
constexpr char kRingFields[] = "ring TR 57 1 18.2";

class NcDataActionsTest : public PanelTest {
protected:
    // A shown, active window with the spool file's item selected.
    ui::MainWindow& OpenShown() {
        job::ParseJobFields(kFlatFields);
        WriteSpool("G01 X1\r\n");
        ui::MainWindow& window = Open();
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }

    platform::ui::ListBoxWidget& List() const { return *window_->NcDataList.Widget(); }
    QMenu& Menu() const { return *window_->findChild<ui::NcDataActions*>()->Menu(); }

    // The menu's actions without its separators.
    std::vector<QAction*> MenuActions() const {
        std::vector<QAction*> actions;
        for (QAction* action : Menu().actions())
            if (!action->isSeparator())
                actions.push_back(action);
        return actions;
    }
    // The item of that text, as shown ("Open...": the mnemonic's "&" left out).
    QAction* MenuAction(const std::string& text) const {
        for (QAction* action : MenuActions())
            if (action->text().remove(QLatin1Char('&')).toStdString() == text)
                return action;
        ADD_FAILURE() << "no menu item " << text;
        return nullptr;
    }

    // A right click on the list: the button's press and release, then the
    // context menu request that the window system makes of it (which the
    // offscreen platform does not make by itself).
    void RightClickList(const QPoint& at) {
        QTest::mouseClick(List().viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, List().viewport()->mapToGlobal(at));
        QApplication::sendEvent(List().viewport(), &request);
    }
    QPoint FirstItemCentre() const { return List().visualItemRect(List().item(0)).center(); }

    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        home_.Write(name, bytes);
        return home_.File(name);
    }

    static QMimeData* Files(const std::vector<std::string>& paths) {
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

    // Drags data onto target at its centre and drops it there; returns
    // whether the drag was accepted.
    static bool DragAndDrop(QWidget& target, QMimeData* data,
                            Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        const QPointF at = QPointF(target.rect().center());
        QDragEnterEvent enter(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&target, &drop);
            EXPECT_TRUE(drop.isAccepted());
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "never a move of the operator's file";
        }
        delete data;
        return accepted;
    }
};

TEST_F(NcDataActionsTest, ARightClickOnAnItemOffersTheFourActionsOfTheList) {
    ui::MainWindow& window = OpenShown();
    window.NcDataList.SetCurSel(-1);
    BoxRecorder boxes; // selecting the item tells the machine its vise, and there is no port
    RightClickList(FirstItemCentre());
    ASSERT_TRUE(Menu().isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), &Menu());
    std::vector<std::string> texts;
    for (QAction* action : MenuActions()) {
        texts.push_back(action->text().toStdString());
        EXPECT_TRUE(action->isEnabled()) << texts.back();
    }
    // The buttons' texts, with their mnemonics.
    EXPECT_EQ(texts, (std::vector<std::string>{"&Open...", "&View", "&Save as...", "&Remove"}));
    EXPECT_EQ(window.NcDataList.CurSel(), 0) << "the clicked item is selected";
    EXPECT_EQ(MenuAction("Open...")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(MenuAction("Save as...")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(MenuAction("Remove")->shortcut(), QKeySequence(Qt::Key_Delete));
    Menu().hide();
}

TEST_F(NcDataActionsTest, WithoutASelectionOnlyOpenIsOffered) {
    ui::MainWindow& window = OpenShown();
    window.NcDataList.SetCurSel(-1);
    // Below the only item: no item is hit, none gets selected.
    RightClickList(QPoint(FirstItemCentre().x(), List().viewport()->height() - 2));
    ASSERT_TRUE(Menu().isVisible());
    EXPECT_EQ(window.NcDataList.CurSel(), -1);
    EXPECT_TRUE(MenuAction("Open...")->isEnabled());
    for (const char* text : {"View", "Save as...", "Remove"})
        EXPECT_FALSE(MenuAction(text)->isEnabled()) << text;
    Menu().hide();
    // Selecting an item from code (as "7. Transmit" does) offers them again.
    window.NcDataList.SetCurSel(0);
    for (const char* text : {"View", "Save as...", "Remove"})
        EXPECT_TRUE(MenuAction(text)->isEnabled()) << text;
}

TEST_F(NcDataActionsTest, EachMenuItemDoesWhatItsButtonDoes) {
    ui::MainWindow& window = OpenShown();
    const std::string opened = WriteFile("ring.dat", "^ring TR 57 1 18.2\r\nG01 X2\r\n");
    BoxRecorder boxes; // the ring's vise is told to the machine, and there is no port
    {
        FileAnswer files(opened);
        MenuAction("Open...")->trigger();
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_TRUE(files.Requests()[0].AllowMultiSelect);
    }
    ASSERT_EQ(window.NcDataList.Count(), 2);
    EXPECT_EQ(JobParamsOf(window, 1), kRingFields);

    std::vector<std::string> viewed;
    {
        ModalAnswer answer([&](platform::ui::Dialog& dialog) {
            viewed.emplace_back(dynamic_cast<ui::ViewNcDialog&>(dialog).NcText);
            dialog.PressButton(1);
            return 1;
        });
        MenuAction("View")->trigger();
    }
    EXPECT_EQ(viewed, std::vector<std::string>{"G01 X2\r\n"});

    const std::string saved = home_.File("saved.dat");
    {
        FileAnswer files(saved);
        MenuAction("Save as...")->trigger();
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_TRUE(files.Requests()[0].Save);
    }
    EXPECT_EQ(home_.Read("saved.dat"), "^ring TR 57 1 18.2\r\nG01 X2\r\n");

    MenuAction("Remove")->trigger();
    ASSERT_EQ(window.NcDataList.Count(), 1);
    EXPECT_EQ(NcTextOf(window, 0), "G01 X1\r\n") << "the selected item went";
    EXPECT_EQ(window.NcDataList.CurSel(), -1);
}

TEST_F(NcDataActionsTest, TheMenuKeyOnTheListOpensTheMenu) {
    OpenShown();
    List().setFocus();
    // What the window system makes of the Menu key on the focused list.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(4, 4),
                              List().viewport()->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(List().viewport(), &request);
    EXPECT_TRUE(Menu().isVisible());
    Menu().hide();
}

TEST_F(NcDataActionsTest, CtrlOOpensAndCtrlSSavesWhereverTheFocusIs) {
    ui::MainWindow& window = OpenShown();
    auto* feed = window.ControlAs<QLineEdit>(id::kFeedRate);
    ASSERT_NE(feed, nullptr);
    const std::string feedText = feed->text().toStdString();
    for (QWidget* focus : {static_cast<QWidget*>(feed), static_cast<QWidget*>(&List())}) {
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        FileAnswer files(std::nullopt);
        QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(files.Requests().size(), 2u) << focus->metaObject()->className();
        EXPECT_FALSE(files.Requests()[0].Save);
        EXPECT_TRUE(files.Requests()[1].Save);
    }
    EXPECT_EQ(feed->text().toStdString(), feedText);
    // Without a selection there is nothing to save, and no dialog opens.
    window.NcDataList.SetCurSel(-1);
    FileAnswer files(std::nullopt);
    QTest::keyClick(&List(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(files.Requests().size(), 0u);
}

TEST_F(NcDataActionsTest, DeleteRemovesTheSelectedItemOnlyFromTheList) {
    ui::MainWindow& window = OpenShown();
    auto* feed = window.ControlAs<QLineEdit>(id::kFeedRate);
    feed->setFocus();
    QTest::keyClick(feed, Qt::Key_Delete);
    EXPECT_EQ(window.NcDataList.Count(), 1) << "Delete in a text field edits the text";
    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_Delete);
    EXPECT_EQ(window.NcDataList.Count(), 0);
    EXPECT_FALSE(window.Control(id::kTransmit)->isEnabled());
}

TEST_F(NcDataActionsTest, OpenAddsEveryChosenFileWithItsOwnHeaderLine) {
    ui::MainWindow& window = OpenShown();
    BoxRecorder boxes;
    const std::string ring = WriteFile("ring.dat", "^ring TR 57 1 18.2\r\nG01 X2\r\n");
    const std::string plain = WriteFile("plain.nc", "G01 X3\r\n");
    const std::string plate = WriteFile("plate.dat", "^30x10 FT2 60 0 0\r\nG01 X4\r\n");
    {
        FileAnswer files(std::vector<std::string>{ring, plain, plate});
        window.PressButton(id::kOpen);
    }
    ASSERT_EQ(window.NcDataList.Count(), 4);
    // A file without a header line takes the fields of the one before it.
    EXPECT_EQ(JobParamsOf(window, 1), kRingFields);
    EXPECT_EQ(JobParamsOf(window, 2), kRingFields);
    EXPECT_EQ(JobParamsOf(window, 3), "30x10 FT2 60 0 0");
    EXPECT_EQ(NcTextOf(window, 2), "G01 X3\r\n");
    EXPECT_EQ(window.NcDataList.CurSel(), 3);
    EXPECT_EQ(window.PresetType, 0);
}

TEST_F(NcDataActionsTest, DroppedFilesAreAddedAsOpenAddsThem) {
    ui::MainWindow& window = OpenShown();
    BoxRecorder boxes;
    const std::string ring = WriteFile("ring.nc", "^ring TR 57 1 18.2\r\n%\r\nG01 X2\r\n");
    const std::string plain = WriteFile("plain.ngc", "G01 X3\r\n");
    std::filesystem::create_directories(home_.File("folder"));
    ASSERT_TRUE(DragAndDrop(window, Files({ring, home_.File("folder"), plain})));
    ASSERT_EQ(window.NcDataList.Count(), 3) << "the folder adds nothing";
    EXPECT_EQ(JobParamsOf(window, 1), kRingFields);
    EXPECT_EQ(NcTextOf(window, 1), "G01 X2\r\n");
    EXPECT_EQ(window.NcDataList.ItemText(2).substr(0, 11), "plain.ngc\r\n");
    EXPECT_EQ(job::JobFields()[3], "1") << "the header line went into the job fields";
    EXPECT_EQ(window.NcDataList.CurSel(), 2);

    // Onto a text field the file is still a file, not text for the field.
    auto* feed = window.ControlAs<QLineEdit>(id::kFeedRate);
    const QString feedText = feed->text();
    ASSERT_TRUE(DragAndDrop(*feed, Files({plain})));
    EXPECT_EQ(window.NcDataList.Count(), 4);
    EXPECT_EQ(feed->text(), feedText);
}

struct RefusedDrop {
    const char* Name;
    std::vector<std::string> Urls; // "file:" + a name in the test's folder, or a URL
    Qt::DropActions Actions;
};
void PrintTo(const RefusedDrop& c, std::ostream* os) { *os << c.Name; }

class RefusedDrops : public NcDataActionsTest, public testing::WithParamInterface<RefusedDrop> {};

TEST_P(RefusedDrops, AreNotTakenAndAddNothing) {
    ui::MainWindow& window = OpenShown();
    WriteFile("job.nc", "G01 X3\r\n");
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& url : GetParam().Urls)
        urls.push_back(url.rfind("file:", 0) == 0
                           ? QUrl::fromLocalFile(QString::fromStdString(home_.File(url.substr(5))))
                           : QUrl(QString::fromStdString(url)));
    if (!urls.isEmpty())
        data->setUrls(urls);
    else
        data->setText(QStringLiteral("G01 X1"));
    EXPECT_FALSE(DragAndDrop(window, data, GetParam().Actions));
    EXPECT_EQ(window.NcDataList.Count(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Drags, RefusedDrops,
    testing::Values(RefusedDrop{"Text", {}, Qt::CopyAction},
                    RefusedDrop{"RemoteFile", {"https://example.org/job.nc"}, Qt::CopyAction},
                    RefusedDrop{"MissingFile", {"file:gone.nc"}, Qt::CopyAction},
                    RefusedDrop{"OnlyAsAMove", {"file:job.nc"}, Qt::MoveAction}),
    CaseName());
// clang-format on

} // namespace
