#pragma once

#include "DesktopSession.h"
#include "TestHome.h"
#include "platform/PrivateProfile.h"
#include "serial/EngraverProcess.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// The settings of the first preset of each family with a ZK-9, as
// velmora-job build takes them: a flat job cut with coolant at 4 mm/s, and a
// ring of size 57 and diameter 18.2 on the rotary vise at 5 mm/s.
inline const std::vector<std::string> kFirstFlatPreset = {"--model",   "0", "--vise",   "0",
                                                          "--measure", "1", "--method", "1",
                                                          "--coolant", "1", "--feed",   "4mm/s"};
inline const std::vector<std::string> kFirstRingPreset = {
    "--model",   "0", "--vise", "2",     "--measure",   "1",  "--method",        "1",
    "--coolant", "1", "--feed", "5mm/s", "--ring-size", "57", "--ring-diameter", "18.2"};
// What the machine is told as a job of each family is chosen: its vises.
inline const std::string kFlatView = std::string("!VA;") + '\0';
inline const std::string kRingView = std::string("!VB0;") + '\0';

// One test on a desktop of its own: a fresh settings folder, spool folder
// and runtime folder, its own X display with openbox, and Velmora started
// on it as a CAM program starts it.
class DesktopTest : public testing::Test {
protected:
    // Window names (regular expressions): the main window's caption, which
    // its message boxes carry too, the progress window's title.
    static constexpr char kMainName[] = "^Velmora Spooler for Tarnby Engraving Machines$";
    static constexpr char kProgressName[] = "^Transmitting to ";
    static constexpr int kMain = 102;
    static constexpr int kProgress = 408;
    static constexpr int kCommand = 152;
    static constexpr int kTransmit = 1014;
    static constexpr int kNcDataList = 1011;

    // A screen of size ("1280x1024") and, when given, dpi dots per inch.
    explicit DesktopTest(const std::string& screen = "1280x1024", int dpi = 0)
        : spool_(home_.Path() + "/spool"), runtime_(home_.Path() + "/run"),
          session_(home_.Path() + "/x", screen, dpi) {
        std::filesystem::create_directories(spool_);
        ::mkdir(runtime_.c_str(), 0700);
        ::setenv("VELMORA_SPOOL_DIR", spool_.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Velmora's message boxes are real ones, answered by key.
        ::unsetenv("VELMORA_TEST_ACTIONS");
    }

    void SetUp() override { ASSERT_EQ(session_.Failure(), ""); }

    static std::string Sample(const std::string& name) {
        return ReadFile(std::string(VELMORA_SOURCE_DIR) + "/samples/" + name);
    }
    static std::string TestData(const std::string& name) { return ReadTestData("nc/" + name); }
    // What the engraver has written to its file of received bytes.
    std::string Received() const { return ReadFile(home_.File("received")); }

    void StoreModel(int model) {
        EXPECT_TRUE(platform::WritePrivateProfileString(
            "Velmora", "MachineType", std::to_string(model).c_str(), "velmora.INI"));
    }
    std::string ProfileValue(const std::string& key) {
        std::string value;
        return platform::GetPrivateProfileValue("Velmora", key.c_str(), value, 259, "velmora.INI")
                   ? value
                   : "";
    }

    // A file of the test's folder with these bytes; its absolute path.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = home_.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The spool file as the CAM program leaves it; its path.
    std::string Spool(const std::string& nc) {
        const std::string path = spool_ + "/ncdata.dat";
        std::ofstream(path, std::ios::binary) << nc;
        return path;
    }

    std::unique_ptr<desktop::Child> StartVelmora(const std::string& fields,
                                                 const std::string& tag = "velmora") {
        return std::make_unique<desktop::Child>(std::vector<std::string>{VELMORA_EXE, fields},
                                                home_.File(tag));
    }

    // What velmora-job builds for the NC file and settings: the bytes the
    // machine must receive for a job.
    std::string Build(const std::string& ncPath, std::vector<std::string> options) {
        std::vector<std::string> command = {VELMORA_JOB, "build"};
        command.insert(command.end(), options.begin(), options.end());
        command.insert(command.end(), {"-o", home_.File("expected.job"), ncPath});
        desktop::Child build(command, home_.File("build"));
        EXPECT_EQ(build.Wait(), 0) << build.Errors();
        return ReadFile(home_.File("expected.job"));
    }

    // The number of bytes the engraver has received so far.
    static long Received(EngraverProcess& engraver) {
        engraver.Command("status");
        const std::string line = engraver.WaitForEvent("status ");
        const std::size_t at = line.find("received=");
        return at == std::string::npos ? -1 : std::stol(line.substr(at + 9));
    }

    // Waits for the main window of the process and for it to have the focus;
    // 0 (with the test failed) when either never came.
    desktop::WindowId FocusedMainWindow(desktop::Child& velmora) {
        const desktop::WindowId main = session_.WaitForWindow(velmora.Pid(), kMainName);
        EXPECT_NE(main, 0u) << "no main window: " << velmora.Errors();
        if (main == 0)
            return 0;
        if (!desktop::WaitUntil([&] { return session_.ActiveWindow() == main; })) {
            ADD_FAILURE() << "the main window never had the focus";
            return 0;
        }
        return main;
    }

    // Waits for a message box of the process and for it to have the focus.
    desktop::WindowId WaitForBox(pid_t pid) {
        desktop::WindowId box = session_.WaitForMessageBox(pid);
        EXPECT_NE(box, 0u) << "no message box";
        if (box == 0)
            return 0; // nothing to wait for the focus of
        EXPECT_EQ(session_.Name(box), "Velmora Spooler for Tarnby Engraving Machines")
            << "a message box is captioned with the main window's title";
        EXPECT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == box; }))
            << "the box never had the focus";
        return box;
    }
    // Closes the main window ("Close" by its mnemonic) with jobs still in
    // the list: the question whether to drop them is answered Yes. The keys
    // go once the main window has them again (a dialog that just closed
    // hands the focus back late on a loaded machine).
    void CloseDroppingTheJobs(pid_t pid) {
        const desktop::WindowId main = session_.WaitForWindow(pid, kMainName);
        ASSERT_NE(main, 0u) << "no main window";
        ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }))
            << "the main window never had the focus";
        session_.Key("alt+c");
        const desktop::WindowId question = WaitForBox(pid);
        ASSERT_NE(question, 0u) << "closing with jobs in the list did not ask";
        session_.Key("alt+y");
    }
    bool WaitUntilGone(desktop::WindowId window) {
        return desktop::WaitUntil([&] { return !session_.IsViewable(window); });
    }
    // Waits for a window of the process other than those it had before.
    desktop::WindowId WaitForNewWindow(pid_t pid, const std::vector<desktop::WindowId>& before) {
        desktop::WindowId found = 0;
        EXPECT_TRUE(desktop::WaitUntil([&] {
            for (desktop::WindowId window : session_.VisibleWindows(pid))
                if (std::find(before.begin(), before.end(), window) == before.end())
                    found = window;
            return found != 0;
        })) << "no new window";
        return found;
    }

    // The item at the top of the NC data list's view is shown selected (in
    // the selection colour, left of the scroll bar).
    bool TopItemSelected(desktop::WindowId main) {
        const QRect list = session_.ControlRect(main, kMain, kNcDataList);
        return desktop::FilledShare(session_.Grab(), list.top() + 10, list.left() + 4,
                                    list.right() - 26) > 0.5;
    }

    // "7. Transmit" by its mnemonic, once the main window has the keys: the
    // main window goes while the job runs. A job that items wait behind must
    // run long enough to be seen (a held or a long one): the window comes
    // back when it ends.
    void Transmit(desktop::WindowId main) {
        ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }))
            << "the main window never had the focus";
        session_.Key("alt+7");
        ASSERT_TRUE(WaitUntilGone(main)) << "the main window stays mapped during the job";
    }

    // After a job, with items waiting: the main window is mapped again, the
    // topmost window and focused, with the first item selected.
    void ExpectMainWindowBack(desktop::WindowId main) {
        ASSERT_TRUE(desktop::WaitUntil([&] {
            return session_.IsViewable(main) && session_.ActiveWindow() == main;
        })) << "the main window did not come back focused";
        const std::vector<desktop::WindowId> stacking = session_.Stacking();
        ASSERT_FALSE(stacking.empty());
        EXPECT_EQ(stacking.back(), main) << "the main window is not the topmost window";
        EXPECT_TRUE(desktop::WaitUntil([&] { return TopItemSelected(main); }))
            << "no item is selected";
    }

    // Waits for Velmora to end after what should have been its last job;
    // fails at once when its main window comes back instead (an item was
    // left in the list).
    void ExpectEndsAfterTheJob(desktop::Child& velmora, desktop::WindowId main) {
        bool back = false;
        ASSERT_TRUE(desktop::WaitUntil([&] {
            back = session_.IsViewable(main);
            return back || !velmora.Running();
        }));
        EXPECT_FALSE(back) << "the main window came back: items are left";
        EXPECT_EQ(velmora.Wait(), 0) << velmora.Errors();
    }

    TestHome home_;
    std::string spool_;
    std::string runtime_;
    desktop::DesktopSession session_;
};
