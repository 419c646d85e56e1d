// Writes PNG pictures of every window into <build>/screenshots, for people to
// look at, and checks that no text of a template is cut by its control.

#include "TestHome.h"
#include "UiTestSupport.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StaticControl.h"
#include "platform/ui/TextConversion.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <QAbstractButton>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Most tests here build a real window, call Create and pass it to Save, which shows it, grabs its
// pixels and writes them into the folder that ShotDir creates on demand. PictureSheet instead
// paints the program's pictures onto one image and saves that itself. The last test writes no
// file: it measures each text with the font of its own widget and compares the result with the
// widget's size.
QString ShotDir() {
    QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// A null grab ends only this function, not the calling test, which goes on to its next picture.
// Two calls with the same name write the same file, so the later picture replaces the earlier one.
void Save(QWidget& window, const QString& name) {
    window.show();
    QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(ShotDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

TEST(Screenshots, MainWindowExpandedAndCollapsed) {
    // Declared before the window so that it is destroyed after it.
    TestHome home;
    ui::MainWindow window;
    window.Create();
    Save(window, QStringLiteral("main-102-expanded"));
    window.PressButton(ui::id::kExpandButton);
    Save(window, QStringLiteral("main-102-collapsed"));
    window.KillTimer(ui::MainWindow::kModelPromptTimer);
}

TEST(Screenshots, AboutAndInput) {
    ui::AboutDialog about;
    about.Create();
    Save(about, QStringLiteral("about-100"));
    ui::InputDialog input;
    input.Title = "Add new preset";
    input.Prompt = "Input new preset name.";
    input.Create();
    Save(input, QStringLiteral("input-226"));
}

TEST(Screenshots, EveryTemplateAsBuilt) {
    for (const platform::ui::DialogTemplate* t : platform::ui::AllDialogTemplates()) {
        platform::ui::Dialog dialog(*t);
        dialog.Create();
        // The template's Id keeps the file names apart: Id 100 gives template-100.png.
        Save(dialog, QStringLiteral("template-%1").arg(t->Id));
    }
}

// Every picture at its own size and twice that, with its number.
TEST(Screenshots, PictureSheet) {
    const int ids[] = {128, 131, 132, 133, 155, 156, 157, 158, 135,
                       136, 137, 138, 139, 144, 145, 146, 149, 150};
    // Ten columns of 140 by 150 pixels in two rows hold 20 cells, and the 18 ids fill 10 and 8 of
    // them. A 21st id would be painted below the sheet and lost without a failure.
    QImage sheet(10 * 140, 2 * 150, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int index = 0;
    for (int id : ids) {
        ASSERT_TRUE(platform::ui::HasPicture(id)) << id;
        QSize size = platform::ui::PictureSize(id);
        ASSERT_FALSE(size.isEmpty()) << id;
        // Index 12 lands in column 2 of row 1, at (284, 154).
        QPoint at((index % 10) * 140 + 4, (index / 10) * 150 + 4);
        painter.drawText(at + QPoint(0, 12), QString::number(id));
        painter.drawPixmap(at + QPoint(0, 18), platform::ui::LoadPicture(id));
        // The doubled picture starts 4 pixels below the single one. The cell has room for a
        // picture up to 41 pixels high, as 4 + 18 + 41 + 4 + 82 = 149.
        painter.drawPixmap(at + QPoint(0, 18 + size.height() + 4),
                           platform::ui::LoadPicture(id, size * 2));
        ++index;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(ShotDir() + QStringLiteral("/pictures.png")));
}

// A label, button or group box title that needs more room than its control
// has would show cut off.
TEST(Screenshots, TemplateTextsFitTheirControls) {
    for (const platform::ui::DialogTemplate* t : platform::ui::AllDialogTemplates()) {
        platform::ui::Dialog dialog(*t);
        dialog.Create();
        for (const auto& [entry, widget] : dialog.Controls()) {
            if (std::string(entry->Text).empty() || entry->Id == 1015)
                continue;
            SCOPED_TRACE(std::to_string(t->Id) + "/" + std::to_string(entry->Id) + " " +
                         entry->Text);
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                // The text (wrapped where the control is multi-line) beside
                // an indicator or within a push button's bevel.
                QFontMetrics metrics(button->font());
                // Without a word wrap flag only line breaks already in the text split it, so the
                // width is that of its longest line. The mnemonic flag keeps the & marker out of
                // the measured width.
                QRect text = metrics.boundingRect(QRect(0, 0, 10000, 1000), Qt::TextShowMnemonic,
                                                  button->text());
                // A text 60 pixels wide needs 64 in a push button and 77 in other buttons.
                int chrome = qobject_cast<QPushButton*>(button) ? 4 : 17;
                EXPECT_LE(text.width() + chrome, widget->width());
                EXPECT_LE(text.height(), widget->height() + 2);
            } else if (entry->Kind == platform::ui::ControlKind::GroupBox) {
                // The title on the frame's top edge, indented by one character.
                QFontMetrics metrics(widget->font());
                EXPECT_LE(metrics.boundingRect(QRect(0, 0, 10000, 1000), Qt::TextShowMnemonic,
                                               platform::ui::ToQString(entry->Text))
                                  .width() +
                              metrics.averageCharWidth() + 8,
                          widget->width());
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                QFontMetrics metrics(label->font());
                auto* control = qobject_cast<platform::ui::StaticControl*>(widget);
                // A label that shows no mnemonics draws & as an ordinary character, so it must
                // count towards the width.
                const int mnemonic = control && control->ShowsMnemonic() ? Qt::TextShowMnemonic : 0;
                // Wrapping at the control's own width turns most overlong texts into extra lines,
                // which the height check catches. The width check fails when a single word is
                // wider than the control.
                QRect need = metrics.boundingRect(QRect(0, 0, widget->width(), 1000),
                                                  Qt::TextWordWrap | mnemonic, label->text());
                EXPECT_LE(need.width(), widget->width());
                EXPECT_LE(need.height(), widget->height() + 2);
            }
        }
    }
}

} // namespace
