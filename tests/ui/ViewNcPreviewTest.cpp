// The tool-path picture of the View NC Data dialog as the main window opens
// it: the job it shows, line highlight and hover, zoom, pan and Fit; and a
// picture of a flat and a ring job in <build>/screenshots.

#include "PanelFixture.h"
#include "preview/PreviewView.h"
#include "settings/ProfileKeys.h"
#include "support/ReadFile.h"
#include "ui/dialogs/NcTextView.h"
#include "ui/dialogs/ToolPathView.h"
#include "ui/dialogs/ViewNcDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace {

namespace id = ui::id;

std::string Sample(const char* name) {
    return ReadFile(std::string(VELMORA_TEST_DATA) + "/../../samples/" + name);
}

// Runs the event loop until the picture's path layer is painted (at most
// ten seconds, a loaded machine's worst).
bool WaitDrawn(ui::ToolPathView& picture) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    picture.repaint();
    while (!picture.IsDrawn() && std::chrono::steady_clock::now() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        picture.repaint();
    }
    return picture.IsDrawn();
}

void SaveShot(QWidget& window, const char* name) {
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    window.show();
    QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
}

class ViewNcPreview : public PanelTest {
protected:
    // Opens the main window with the job, presses "View" and runs check on
    // the dialog while it is open.
    void View(const char* fields, const std::string& nc,
              const std::function<void(ui::ViewNcDialog&)>& check) {
        job::ParseJobFields(fields);
        WriteSpool(nc);
        EXPECT_TRUE(settings::WriteInt(settings::kMachineType, 0)); // ZK-9, no engraver attached
        EXPECT_TRUE(settings::WriteInt(settings::kSlope, 2)); // a flat job is measured by "Slope"
        BoxRecorder boxes;
        ui::MainWindow& window = Open();
        bool shown = false;
        ModalAnswer answer([&](platform::ui::Dialog& dialog) {
            auto* view = dynamic_cast<ui::ViewNcDialog*>(&dialog);
            EXPECT_NE(view, nullptr);
            if (view) {
                shown = true;
                check(*view);
            }
            return 2;
        });
        window.PressButton(id::kView);
        EXPECT_TRUE(shown);
    }
};

TEST_F(ViewNcPreview, FlatJobShowsItsPlateExtentsAndProbePoints) {
    View("60x20 FT1 50 0 0", Sample("nameplate.nc"), [](ui::ViewNcDialog& dialog) {
        ASSERT_NE(dialog.Preview(), nullptr);
        const preview::PreviewScene& scene = dialog.Preview()->Scene();
        EXPECT_GT(scene.Moves.size(), 2000u);
        ASSERT_TRUE(scene.Plate.has_value());
        EXPECT_EQ(scene.Plate->Width(), 60.0);
        EXPECT_EQ(scene.Plate->Height(), 20.0);
        ASSERT_TRUE(scene.HasExtents);
        EXPECT_DOUBLE_EQ(scene.ExtentsWidth, 59.0); // from the origin to the frame's edge
        // The flat job is measured by "Slope": eight points.
        EXPECT_EQ(scene.ProbePoints.size(), 8u);
        EXPECT_FALSE(scene.Ring.has_value());
        // The dialog keeps its text box and buttons; the text shows every
        // line of the job, read-only.
        EXPECT_NE(dialog.ControlAs<QPlainTextEdit>(ui::ViewNcDialog::kTextId), nullptr);
        ASSERT_NE(dialog.Text(), nullptr);
        EXPECT_EQ(dialog.Text()->LineCount(),
                  std::count(dialog.NcText.begin(), dialog.NcText.end(), '\n'));
        EXPECT_EQ(dialog.Text()->Line(6), "G01 X59 Y1 F900");
        EXPECT_EQ(dialog.Text()->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(dialog.ControlRect(1).left() >= dialog.width()); // OK out of sight
        EXPECT_EQ(dialog.Caption()->text().toStdString(),
                  "Seen from above, as the job lies on the plate.");
        EXPECT_TRUE(WaitDrawn(*dialog.Preview()));
        SaveShot(dialog, "view-nc-140-flat");
    });
}

TEST_F(ViewNcPreview, RingJobIsUnwrappedAroundTheRing) {
    View("ring TR 57 1 18.2", Sample("ring.nc"), [](ui::ViewNcDialog& dialog) {
        const preview::PreviewScene& scene = dialog.Preview()->Scene();
        ASSERT_TRUE(scene.Ring.has_value());
        EXPECT_EQ(scene.Ring->Circumference, 57.0);
        EXPECT_EQ(scene.Ring->Mirror, 1); // rotary vise on the ZK-9
        EXPECT_TRUE(scene.ProbePoints.empty());
        EXPECT_FALSE(scene.Plate.has_value());
        // Around the ring in degrees: the extents' width over the circumference.
        EXPECT_NEAR(scene.Extents.Width(), scene.ExtentsWidth / 57.0 * 360, 0.05);
        EXPECT_GT(scene.Extents.Width(), 90.0);
        EXPECT_EQ(dialog.Caption()->text().toStdString(),
                  "The ring unwrapped, as the machine turns it (across: degrees around the "
                  "ring); turned half a turn, as this model's rotary vise holds it.");
        EXPECT_TRUE(WaitDrawn(*dialog.Preview()));
        SaveShot(dialog, "view-nc-140-ring");
    });
}

TEST_F(ViewNcPreview, ALineChosenInTheTextOrThePictureIsHighlightedInBoth) {
    View("60x20 FT1 50 0 0", Sample("nameplate.nc"), [](ui::ViewNcDialog& dialog) {
        ui::ToolPathView& picture = *dialog.Preview();
        ui::NcTextView& text = *dialog.Text();
        dialog.show();
        // Line 6 is "G01 X59 Y1 F900": the first cut along the frame.
        text.SetCurrentLine(6);
        EXPECT_EQ(picture.HighlightedLine(), 6);
        EXPECT_TRUE(text.selectionModel()->isRowSelected(5, QModelIndex()));
        const preview::PathMove* move = nullptr;
        for (const preview::PathMove& m : picture.Scene().Moves)
            if (m.Line == 6)
                move = &m;
        ASSERT_NE(move, nullptr);
        EXPECT_DOUBLE_EQ(move->EndX, 59.0);
        EXPECT_EQ(picture.LineAt(QPoint(2, 2)), 0); // the margin is empty
        // Its middle, on screen, names that line once the hatch lines 0.05 mm
        // above it are pixels apart.
        const double midX = (move->StartX + move->EndX) / 2;
        preview::Point at = picture.View().ToPixel(midX, move->StartY);
        picture.ZoomAt(QPoint(static_cast<int>(at.X), static_cast<int>(at.Y)), 40.0);
        at = picture.View().ToPixel(midX, move->StartY);
        const QPointF point(at.X, at.Y);
        EXPECT_EQ(picture.LineAt(point.toPoint()), 6);

        // Hovering it marks its line in the text; a click on it chooses it.
        text.SetCurrentLine(1);
        QMouseEvent hover(QEvent::MouseMove, point, picture.mapToGlobal(point), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picture, &hover);
        EXPECT_EQ(picture.HoveredLine(), 6);
        EXPECT_EQ(text.MarkedLine(), 6);
        EXPECT_EQ(text.CurrentLine(), 1);
        QMouseEvent press(QEvent::MouseButtonPress, point, picture.mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, point, picture.mapToGlobal(point),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picture, &press);
        QApplication::sendEvent(&picture, &release);
        EXPECT_EQ(text.CurrentLine(), 6);
        EXPECT_EQ(picture.HighlightedLine(), 6);
    });
}

TEST_F(ViewNcPreview, TheDialogGrowsWithThePictureTakingTheRoomAndKeepsItsSize) {
    using ui::ViewNcDialog;
    QSize smallest, grown(300, 200);
    View("60x20 FT1 50 0 0", Sample("nameplate.nc"), [&](ViewNcDialog& dialog) {
        smallest = dialog.size();
        EXPECT_EQ(dialog.minimumSize(), smallest);
        EXPECT_GT(dialog.maximumWidth(), 4000);
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
        const QRect text = dialog.ControlRect(ViewNcDialog::kTextId);
        const QRect frame = dialog.ControlRect(ViewNcDialog::kPreviewId);
        const QRect fit = dialog.ControlRect(ViewNcDialog::kFitId);
        const QRect close = dialog.ControlRect(2);
        const QSize picture = dialog.Preview()->size();
        grown += smallest;
        dialog.resize(grown);
        // The text grows in height, the picture both ways; "Fit" stays at
        // the top, "Close" follows the bottom edge.
        EXPECT_EQ(dialog.ControlRect(ViewNcDialog::kTextId), text.adjusted(0, 0, 0, 200));
        EXPECT_EQ(dialog.ControlRect(ViewNcDialog::kPreviewId), frame.adjusted(0, 0, 300, 200));
        EXPECT_EQ(dialog.ControlRect(ViewNcDialog::kFitId), fit);
        EXPECT_EQ(dialog.ControlRect(2), close.translated(0, 200));
        EXPECT_EQ(dialog.Text()->size(), dialog.Control(ViewNcDialog::kTextId)->size());
        EXPECT_EQ(dialog.Preview()->size(), picture + QSize(300, 200));
        EXPECT_TRUE(WaitDrawn(*dialog.Preview()));
    });
    EXPECT_EQ(settings::ReadInt(ViewNcDialog::kWidthKey), grown.width());
    EXPECT_EQ(settings::ReadInt(ViewNcDialog::kHeightKey), grown.height());
    View("60x20 FT1 50 0 0", Sample("nameplate.nc"), [&](ViewNcDialog& dialog) {
        // As large as the screen's room allows (the test screen is
        // 800 x 800), never smaller than the template.
        const QSize room = dialog.screen()->availableSize();
        EXPECT_EQ(dialog.size(), grown.boundedTo(room).expandedTo(smallest));
        dialog.resize(smallest - QSize(100, 100)); // never smaller than its template
        EXPECT_EQ(dialog.size(), smallest);
    });
}

TEST_F(ViewNcPreview, ChosenLinesAreCopiedAsTheyStandInTheJob) {
    View("60x20 FT1 50 0 0", Sample("nameplate.nc"), [](ui::ViewNcDialog& dialog) {
        ui::NcTextView& text = *dialog.Text();
        // The text box's Tab stop leads to the lines.
        QWidget* stop = dialog.FocusTargetOf(ui::ViewNcDialog::kTextId);
        ASSERT_NE(stop, nullptr);
        stop->setFocus();
        EXPECT_EQ(dialog.focusWidget(), &text);
        text.SetCurrentLine(6);
        text.selectionModel()->select(text.model()->index(6, 0), QItemSelectionModel::Select);
        EXPECT_EQ(text.SelectedText(),
                  std::string(text.Line(6)) + "\r\n" + std::string(text.Line(7)) + "\r\n");
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&text, &copy);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
                  std::string(text.Line(6)) + "\n" + std::string(text.Line(7)) + "\n");
    });
}

TEST_F(ViewNcPreview, WheelZoomsDragPansAndFitShowsTheWholeJobAgain) {
    View("60x20 FT1 50 0 0", Sample("nameplate.nc"), [](ui::ViewNcDialog& dialog) {
        ui::ToolPathView& picture = *dialog.Preview();
        dialog.show();
        const double fitted = picture.View().PixelsPerMillimetre();
        const std::size_t coarse = picture.PathForView()->Vertices().size();
        const QPointF centre(picture.width() / 2.0, picture.height() / 2.0);
        for (int i = 0; i < 8; ++i) {
            QWheelEvent wheel(centre, picture.mapToGlobal(centre), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&picture, &wheel);
        }
        EXPECT_NEAR(picture.View().PixelsPerMillimetre(), fitted * std::pow(1.25, 8), 1e-6);
        // Zoomed in, the path is drawn with finer detail.
        EXPECT_LT(picture.PathForView()->Tolerance(), fitted > 0 ? 1.0 / fitted : 0);
        EXPECT_GE(picture.PathForView()->Vertices().size(), coarse);
        const preview::Point before = picture.View().ToPicture(10, 10);
        picture.PanBy(QPoint(30, 0));
        EXPECT_LT(picture.View().ToPicture(10, 10).X, before.X);
        dialog.PressButton(ui::ViewNcDialog::kFitId);
        EXPECT_DOUBLE_EQ(picture.View().PixelsPerMillimetre(), fitted);
    });
}

// A frame cut round a 20 x 10 mm plate's middle, as far right as right.
std::string Frame(int right) {
    const std::string x = std::to_string(right);
    return "G90\nG21\nG00 X2 Y2\nG01 Z-0.1 F300\nG01 X" + x + " Y2\nG01 X" + x +
           " Y8\nG01 X2 Y8\nG01 X2 Y2\nG00 Z1\nM30\n";
}

// The red of the check's marks: no other colour of the picture comes near.
bool IsFindingRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// The picture's red pixels left (outside false) or right (true) of x, in
// pixels of the widget.
int RedPixels(const QImage& picture, double x, bool right) {
    int count = 0;
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            if ((right ? px > x : px < x) && IsFindingRed(picture.pixel(px, py)))
                ++count;
    return count;
}

struct PlateCase {
    const char* Name;
    int Right;             // mm the frame reaches
    std::string Sentences; // under the picture, "" hidden
};

class ViewNcCheck : public ViewNcPreview, public ::testing::WithParamInterface<PlateCase> {};

TEST_P(ViewNcCheck, APathOffThePlateIsRedOutsideItAndSaidUnderThePicture) {
    const PlateCase& c = GetParam();
    View("20x10 FT1 50 0 0", Frame(c.Right), [&](ui::ViewNcDialog& dialog) {
        ui::ToolPathView& picture = *dialog.Preview();
        dialog.show();
        ASSERT_TRUE(WaitDrawn(picture));
        EXPECT_EQ(dialog.Findings()->isVisible(), !c.Sentences.empty());
        EXPECT_EQ(dialog.Findings()->text().toStdString(), c.Sentences);
        EXPECT_TRUE(picture.Check().Checked);
        const QImage shot = picture.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // The plate's right edge; red only beyond it, where the path runs.
        const double edge = picture.View().ToPixel(20.0, 0).X;
        EXPECT_EQ(RedPixels(shot, edge - 3, false), 0);
        if (c.Sentences.empty()) {
            EXPECT_EQ(RedPixels(shot, edge - 3, true), 0);
        } else {
            const double reach = picture.View().ToPixel(c.Right, 0).X;
            EXPECT_GT(RedPixels(shot, edge + 2, true), (reach - edge) * 2);
            // Beyond the frame's right side and the red marks of the probe
            // points there (seven pixels across), nothing.
            EXPECT_EQ(RedPixels(shot, reach + 9, true), 0);
            SaveShot(dialog, "view-nc-140-outside-plate");
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Plates, ViewNcCheck,
    ::testing::Values(PlateCase{"OnThePlate", 18, ""},
                      PlateCase{"OffToTheRight", 25,
                                "The job reaches X = 25.0 mm; the plate is 20 mm wide.\n"
                                "The surface measurement probes X = 25.0 mm, Y = 0.0 mm, off the "
                                "20 x 10 mm plate."}),
    [](const ::testing::TestParamInfo<PlateCase>& info) { return std::string(info.param.Name); });

TEST_F(ViewNcPreview, ARingTextLongerThanTheRingHasItsOverlapMarked) {
    // 68 mm of cut around a 57 mm ring: its last 11 mm lie over its first.
    const std::string nc = "G90\nG21\nG00 X2 Y1\nG01 Z-0.05 F100\nG01 X70 Y1 F400\n"
                           "G01 X70 Y3\nG00 Z0.5\nM30\n";
    View("ring TR 57 1 18.2", nc, [](ui::ViewNcDialog& dialog) {
        ui::ToolPathView& picture = *dialog.Preview();
        dialog.show();
        ASSERT_TRUE(WaitDrawn(picture));
        ASSERT_EQ(picture.Check().Findings.size(), 2u);
        const auto& overlap = picture.Check().Findings[0].Overlap;
        ASSERT_TRUE(overlap.has_value());
        EXPECT_TRUE(dialog.Findings()->isVisible());
        EXPECT_EQ(dialog.Findings()->text().toStdString(),
                  "The text is 68.0 mm long around the ring; the ring is 57.0 mm around, so its "
                  "ends overlap.\nThe rewrite turns the ring to A = 429.5 degrees, beyond one "
                  "turn.");
        // The band tints the paper over the overlapping angles only.
        const QImage shot = picture.grab().toImage();
        auto tinted = [&](double degrees) {
            const QRgb pixel =
                shot.pixel(static_cast<int>(picture.View().ToPixel(degrees, 0).X), 4);
            return qRed(pixel) - qGreen(pixel) > 30 && qRed(pixel) - qBlue(pixel) > 30;
        };
        EXPECT_TRUE(tinted((overlap->From + overlap->To) / 2));
        const double outside =
            overlap->From < overlap->To ? overlap->From - 20 : overlap->From + 20;
        EXPECT_FALSE(tinted(outside));
        // The cut beyond one turn is red, the turn itself is not.
        const double turn = picture.View().ToPixel(360, 0).X;
        const double end = picture.View().ToPixel(429.5, 0).X;
        EXPECT_GT(RedPixels(shot, std::min(turn, end) + 2, true) -
                      RedPixels(shot, std::max(turn, end) + 4, true),
                  std::abs(end - turn));
        EXPECT_EQ(RedPixels(shot, std::min(turn, end) - 3, false), 0);
        SaveShot(dialog, "view-nc-140-ring-overlap");
    });
}

} // namespace
