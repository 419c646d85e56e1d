// A person at a real desktop: the README's demo run by someone who reads
// before acting, a stray Escape with jobs in the list, an engraver unplugged
// mid-job, a port another program holds, and other programs whose requests
// meet a window that answers late or is busy with a question. Velmora is
// driven only by keys and clicks; the virtual engraver is the machine.

#include "DesktopFixture.h"
#include "support/SameBytes.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

using desktop::WindowId;

constexpr int kPortList = 1001;

// Whether the process shows a message box now.
bool ShowsABox(const desktop::DesktopSession& session, pid_t pid) {
    for (WindowId window : session.VisibleWindows(pid))
        if (session.IsMessageBox(window))
            return true;
    return false;
}

// The device of the engraver's port, from its "ready COMn DEVICE" line.
std::string DeviceOf(const std::string& ready) {
    const std::size_t blank = ready.rfind(' ');
    std::string device = ready.substr(blank + 1);
    while (!device.empty() && (device.back() == '\n' || device.back() == '\r'))
        device.pop_back();
    return device;
}

// What the machine got is the vise command, as often as it was told, then
// the job exactly.
void ExpectViseThenJob(const std::string& received, const std::string& vise,
                       const std::string& job) {
    ASSERT_GE(received.size(), job.size());
    const std::size_t before = received.size() - job.size();
    ExpectSameBytes(received.substr(before), job, "the job as it arrived");
    ASSERT_EQ(before % vise.size(), 0u) << testing::PrintToString(received.substr(0, before));
    for (std::size_t at = 0; at < before; at += vise.size())
        EXPECT_EQ(received.substr(at, vise.size()), vise);
}

class DesktopPerson : public DesktopTest {
protected:
    // Velmora with a stored ZK-9 and these job fields, the plate job in the
    // spool file when withJob; the main window shown and focused.
    WindowId StartWith(std::unique_ptr<desktop::Child>& velmora, bool withJob = true,
                       const std::string& fields = "60x20 FT1 60 0 0") {
        StoreModel(0);
        if (withJob)
            Spool(Sample("nameplate.nc"));
        velmora = StartVelmora(fields);
        const WindowId main = session_.WaitForWindow(velmora->Pid(), kMainName);
        EXPECT_NE(main, 0u);
        EXPECT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
        return main;
    }

    // A machine on a port of its own (a start lists no port without one).
    void StartMachine() {
        machine_ = std::make_unique<EngraverProcess>(
            std::vector<std::string>{"--output", home_.File("received")});
        ASSERT_NE(machine_->WaitForEvent("ready "), "");
    }

    // Velmora with an empty list and a machine, the sample in the spool
    // file, and the window then stopped (as a debugger or a swapping machine
    // stops it); its main window.
    WindowId StartStopped(std::unique_ptr<desktop::Child>& velmora, const std::string& sample) {
        StartMachine();
        const WindowId main = StartWith(velmora, false);
        Spool(Sample(sample));
        EXPECT_EQ(::kill(velmora->Pid(), SIGSTOP), 0);
        return main;
    }

    // Once resumed, a request after the late ones is answered, so the window
    // has dealt with those; its list is still empty. Escape then closes it.
    void ExpectNothingAddedLate(desktop::Child& velmora, WindowId main) {
        std::filesystem::remove(spool_ + "/ncdata.dat");
        desktop::Child later({VELMORA_JOB, "notify"}, home_.File("later"));
        EXPECT_EQ(later.Wait(), 0) << later.Errors();
        EXPECT_TRUE(velmora.Running()) << "a close-all that had given up closed the window";
        EXPECT_FALSE(TopItemSelected(main)) << "a request that had given up added its item";
        ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
        session_.Key("Escape");
        EXPECT_EQ(velmora.Wait(), 0) << velmora.Errors();
    }

    // The first item of the port list is shown selected.
    bool PortListed(WindowId main) {
        const QRect ports = session_.ControlRect(main, kMain, kPortList);
        return desktop::FilledShare(session_.Grab(), ports.top() + 10, ports.left() + 4,
                                    ports.right() - 26) > 0.5;
    }

    // Answers the box that is open with Enter; waits until it has gone.
    void AnswerBox(pid_t pid) {
        const WindowId box = WaitForBox(pid);
        ASSERT_NE(box, 0u);
        session_.Key("Return");
        ASSERT_TRUE(WaitUntilGone(box));
    }

    std::unique_ptr<EngraverProcess> machine_;
};

TEST_F(DesktopPerson, TheReadmeDemoWaitsForAPersonWhoReadsFirstAndTheEngraverGetsTheJobExactly) {
    const std::string source = VELMORA_SOURCE_DIR;
    if (std::string(VELMORA_BINARY_DIR) != source + "/build")
        GTEST_SKIP() << "the demo builds and runs " << source << "/build, not this build";
    const std::string demo = home_.File("demo");
    ::setenv("VELMORA_DEMO_DIR", demo.c_str(), 1);
    desktop::Child start({source + "/scripts/start"}, home_.File("start"));
    ::unsetenv("VELMORA_DEMO_DIR");

    // The person reads the terminal and the window first.
    ASSERT_TRUE(desktop::WaitUntil([&] {
        return start.Output().find("Velmora has the job in its list.") != std::string::npos ||
               !start.Running();
    })) << start.Errors();
    ASSERT_TRUE(start.Running()) << start.Output() << start.Errors();
    const std::string said = start.Output();
    EXPECT_LT(said.find("In the Velmora window:"), said.find("Velmora has the job in its list."))
        << "the instructions come first";
    std::this_thread::sleep_for(std::chrono::seconds(15));
    ASSERT_TRUE(start.Running()) << "the demo gave up on a person who reads: " << start.Errors();

    // One question at a time: the model, and nothing about the port. The
    // display is the test's own: its one main window is the demo's.
    WindowId main = 0;
    ASSERT_TRUE(desktop::WaitUntil([&] {
        const std::string found =
            session_.Tool({"xdotool", "search", "--onlyvisible", "--name", kMainName});
        main = found.empty() ? 0 : std::stoul(found);
        return main != 0;
    }));
    const pid_t velmora = static_cast<pid_t>(
        std::stol(session_.Tool({"xdotool", "getwindowpid", std::to_string(main)})));
    const WindowId box = session_.WaitForMessageBox(velmora);
    ASSERT_NE(box, 0u) << "no model question";
    EXPECT_EQ(session_.Name(box), "Velmora Spooler for Tarnby Engraving Machines");
    session_.Key("Return");
    ASSERT_TRUE(WaitUntilGone(box));
    // ZK-9 from the list that has dropped down.
    session_.Key("Home Return");
    ASSERT_TRUE(desktop::WaitUntil([&] {
        return ReadFile(demo + "/home/velmora.INI").find("MachineType=0") != std::string::npos;
    })) << ReadFile(demo + "/home/velmora.INI");
    EXPECT_FALSE(ShowsABox(session_, velmora)) << "a second question";
    Transmit(main);
    EXPECT_EQ(start.Wait(), 0) << start.Output() << start.Errors();
    const std::string expected = Build(demo + "/spool/ncdata.dat", kFirstFlatPreset);
    ExpectViseThenJob(ReadFile(demo + "/received.bin"), kFlatView, expected);
}

TEST_F(DesktopPerson, EscapeWithJobsInTheListAsksAndNoKeepsThemYesCloses) {
    StartMachine();
    std::unique_ptr<desktop::Child> velmora;
    const WindowId main = StartWith(velmora);
    ASSERT_NE(main, 0u);
    session_.Key("Escape");
    AnswerBox(velmora->Pid()); // Enter: No, the default
    EXPECT_TRUE(velmora->Running());
    EXPECT_TRUE(session_.IsViewable(main));
    EXPECT_TRUE(desktop::WaitUntil([&] { return TopItemSelected(main); })) << "the job is gone";
    // The Close button asks the same; Yes closes.
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == main; }));
    session_.Key("Escape");
    const WindowId box = WaitForBox(velmora->Pid());
    ASSERT_NE(box, 0u);
    session_.Key("alt+y");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
}

TEST_F(DesktopPerson, EscapeWithAnEmptyListClosesAtOnce) {
    StartMachine();
    std::unique_ptr<desktop::Child> velmora;
    ASSERT_NE(StartWith(velmora, false), 0u);
    session_.Key("Escape");
    EXPECT_EQ(velmora->Wait(), 0) << velmora->Errors();
}

TEST_F(DesktopPerson, AnEngraverUnpluggedMidJobGivesTheJobBackAndAnotherEngraverGetsItWhole) {
    const std::string nc = Spool(Sample("nameplate.nc"));
    auto engraver = std::make_unique<EngraverProcess>(
        std::vector<std::string>{"--output", home_.File("unplugged"), "--vanish-after", "20000"});
    ASSERT_NE(engraver->WaitForEvent("ready "), "");
    std::unique_ptr<desktop::Child> velmora;
    const WindowId main = StartWith(velmora);
    ASSERT_NE(main, 0u);
    Transmit(main);
    // The worker says the port went away (with its hint), then the window
    // comes back and says how far the job got; the emptied port list says
    // no port is found.
    AnswerBox(velmora->Pid());
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.IsViewable(main); }))
        << "the main window did not come back";
    AnswerBox(velmora->Pid());
    AnswerBox(velmora->Pid());
    EXPECT_TRUE(velmora->Running());
    EXPECT_TRUE(desktop::WaitUntil([&] { return TopItemSelected(main); })) << "the job is gone";
    engraver.reset();

    // Plugged in again (a new engraver, a new port): the same job goes whole.
    EngraverProcess again({"--output", home_.File("received")});
    ASSERT_NE(again.WaitForEvent("ready "), "");
    ASSERT_TRUE(desktop::WaitUntil([&] { return PortListed(main); }))
        << "the new port was not listed";
    Transmit(main);
    ExpectEndsAfterTheJob(*velmora, main);
    EXPECT_EQ(again.Quit(), 0);
    ExpectViseThenJob(Received(), kFlatView, Build(nc, kFirstFlatPreset));
}

TEST_F(DesktopPerson, APortAnotherProgramHoldsGivesTheJobBackAndItGoesOnceThePortIsFree) {
    const std::string nc = Spool(Sample("nameplate.nc"));
    EngraverProcess engraver({"--output", home_.File("received")});
    const std::string ready = engraver.WaitForEvent("ready ");
    ASSERT_NE(ready, "");
    std::unique_ptr<desktop::Child> velmora;
    const WindowId main = StartWith(velmora);
    ASSERT_NE(main, 0u);
    // The vise command of the job has gone; then another program takes the
    // port.
    ASSERT_TRUE(desktop::WaitUntil([&] { return Received(engraver) >= 5; }));
    // Another program (this test) holds the port.
    const int holder = ::open(DeviceOf(ready).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    Transmit(main);
    AnswerBox(velmora->Pid()); // the port is in use, with the hint
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.IsViewable(main); }))
        << "the main window did not come back";
    AnswerBox(velmora->Pid()); // the job stopped at 0 %, back in the list
    EXPECT_TRUE(velmora->Running());
    EXPECT_TRUE(desktop::WaitUntil([&] { return TopItemSelected(main); })) << "the job is gone";
    EXPECT_EQ(Received(engraver), 5) << "nothing of the job went";

    ::close(holder); // the other program lets the port go
    Transmit(main);
    ExpectEndsAfterTheJob(*velmora, main);
    EXPECT_EQ(engraver.Quit(), 0);
    ExpectViseThenJob(Received(), kFlatView, Build(nc, kFirstFlatPreset));
}

TEST_F(DesktopPerson, ANoticeIsAnsweredBeforeTheQuestionItsItemRaises) {
    StartMachine();
    std::unique_ptr<desktop::Child> velmora;
    const WindowId main = StartWith(velmora, false, "");
    ASSERT_NE(main, 0u);
    Spool(Sample("nameplate.nc"));
    // Empty job fields: showing the item asks about them.
    desktop::Child notify({VELMORA_JOB, "notify", "--fields", ""}, home_.File("notify"));
    EXPECT_EQ(notify.Wait(), 0) << notify.Errors();
    EXPECT_EQ(notify.Output(), "1\n");
    const WindowId box = WaitForBox(velmora->Pid());
    ASSERT_NE(box, 0u) << "the item raised no question";
    session_.Key("Return");
    ASSERT_TRUE(WaitUntilGone(box));
    EXPECT_TRUE(desktop::WaitUntil([&] { return TopItemSelected(main); }));
}

TEST_F(DesktopPerson, AWindowStoppedPastTheLimitDropsTheRequestsWhoseClientsGaveUp) {
    std::unique_ptr<desktop::Child> velmora;
    const WindowId main = StartStopped(velmora, "nameplate.nc");
    ASSERT_NE(main, 0u);
    desktop::Child notify({VELMORA_JOB, "notify", "--fields", "60x20 FT1 60 0 0"},
                          home_.File("notify"));
    EXPECT_EQ(notify.Wait(std::chrono::seconds(20)), 1) << "the limit does not hold";
    EXPECT_NE(notify.Errors().find("did not answer within 10 s"), std::string::npos)
        << notify.Errors();
    desktop::Child closeAll({VELMORA_JOB, "close-all"}, home_.File("close"));
    EXPECT_EQ(closeAll.Wait(std::chrono::seconds(20)), 1);
    ASSERT_EQ(::kill(velmora->Pid(), SIGCONT), 0);
    // Neither was carried out: the window lives, its list is empty.
    ExpectNothingAddedLate(*velmora, main);
}

TEST_F(DesktopPerson, ASecondStartWaitsForAStoppedWindowOnlyUpToTheLimit) {
    std::unique_ptr<desktop::Child> first;
    const WindowId firstMain = StartStopped(first, "ring.nc");
    ASSERT_NE(firstMain, 0u);
    auto second = StartVelmora("ring TR 57 1 18.2", "second");
    // The hand-over is given up after 10 s; the second start then asks
    // whether to close the running Velmora: No keeps both.
    const WindowId question = WaitForBox(second->Pid());
    ASSERT_NE(question, 0u);
    EXPECT_NE(second->Errors().find("did not answer within 10 s"), std::string::npos)
        << second->Errors();
    session_.Key("alt+n");
    const WindowId secondMain = session_.WaitForWindow(second->Pid(), kMainName);
    ASSERT_NE(secondMain, 0u);
    ASSERT_TRUE(desktop::WaitUntil([&] { return TopItemSelected(secondMain); }));
    ASSERT_EQ(::kill(first->Pid(), SIGCONT), 0);
    ASSERT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == secondMain; }));
    CloseDroppingTheJobs(second->Pid());
    EXPECT_EQ(second->Wait(), 0) << second->Errors();

    // Nothing of the late hand-over reached the first window.
    ExpectNothingAddedLate(*first, firstMain);
}

} // namespace
