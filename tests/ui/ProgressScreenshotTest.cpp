// Pictures of the progress window for people to look at: a job running, and
// a job being cancelled while the machine holds the line.

#include "TransmissionTestSupport.h"
#include "UiTestSupport.h"

#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

QString ShotPath(const char* name) {
    QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
}

TEST(ProgressScreenshots, RunningAndCancelling) {
    SerialTestFolders folders;
    Engraver engraver(folders, {"--hold-after", "64"});
    ASSERT_TRUE(engraver.Ready());
    serial::GetPortTable().Rebuild();
    QPointer<ui::ProgressWindow> window = new ui::ProgressWindow;
    window->PortIndex = RowOf(engraver.Port());
    window->JobBuffer = BlockOf(JobText(30000));
    window->TitleText = "[USB] ZK-9 (" + engraver.Port() + ") 20x10 FT1";
    window->CreateModeless();
    window->show();
    ASSERT_TRUE(engraver.WaitForPortHold());
    window->SendMessage(platform::WM_TX_PROGRESS, 0, platform::MakeProgressParam(42));
    EXPECT_TRUE(window->grab().save(ShotPath("progress-408-running.png")));

    BoxRecorder boxes(platform::kIdYes);
    bool shot = false;
    boxes.OnBox([&](const platform::MessageBoxRequest& request) {
        if (request.Text.find("Stop engraver now.") == std::string::npos)
            return;
        // The worker waits for this answer on its own thread; the window
        // already shows the request in its enlarged status line.
        QMetaObject::invokeMethod(
            window, [&] { shot = window->grab().save(ShotPath("progress-408-cancelling.png")); },
            Qt::BlockingQueuedConnection);
        engraver.Release();
    });
    window->PressButton(2);
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    EXPECT_TRUE(shot);
}

} // namespace
