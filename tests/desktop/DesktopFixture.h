#pragma once

#include "DesktopSession.h"
#include "TestHome.h"
#include "platform/PrivateProfile.h"
#include "serial/EngraverProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// One test on a desktop of its own: a fresh settings folder, spool folder
// and runtime folder, its own X display with openbox, and Velmora started
// on it as a CAM program starts it.
class DesktopTest : public testing::Test {
protected:
    // Window names (regular expressions): the main window's caption, the
    // application's name on its message boxes, the progress window's title.
    static constexpr char kMainName[] = "^Velmora Spooler for Tarnby Engraving Machines$";
    static constexpr char kBoxName[] = "^velmora$";
    static constexpr char kProgressName[] = "^Transmitting to ";
    static constexpr int kMain = 102;
    static constexpr int kProgress = 408;
    static constexpr int kCommand = 152;

    DesktopTest()
        : spool_(home_.Path() + "/spool"), runtime_(home_.Path() + "/run"),
          session_(home_.Path() + "/x") {
        std::filesystem::create_directories(spool_);
        ::mkdir(runtime_.c_str(), 0700);
        ::setenv("VELMORA_SPOOL_DIR", spool_.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Velmora's message boxes are real ones, answered by key.
        ::unsetenv("VELMORA_TEST_ACTIONS");
    }

    void SetUp() override { ASSERT_EQ(session_.Failure(), ""); }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static std::string Sample(const std::string& name) {
        return ReadBytes(std::string(VELMORA_SOURCE_DIR) + "/samples/" + name);
    }
    static std::string TestData(const std::string& name) {
        return ReadBytes(std::string(VELMORA_TEST_DATA) + "/nc/" + name);
    }

    void StoreModel(int model) {
        platform::WritePrivateProfileString("Velmora", "MachineType", std::to_string(model).c_str(),
                                            "velmora.INI");
    }
    std::string ProfileValue(const std::string& key) {
        std::string value;
        return platform::GetPrivateProfileValue("Velmora", key.c_str(), value, 259, "velmora.INI")
                   ? value
                   : "";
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
        return ReadBytes(home_.File("expected.job"));
    }

    // The number of bytes the engraver has received so far.
    static long Received(EngraverProcess& engraver) {
        engraver.Command("status");
        const std::string line = engraver.WaitForEvent("status ");
        const std::size_t at = line.find("received=");
        return at == std::string::npos ? -1 : std::stol(line.substr(at + 9));
    }

    // Waits for a message box of the process and for it to have the focus.
    desktop::WindowId WaitForBox(pid_t pid) {
        desktop::WindowId box = session_.WaitForWindow(pid, kBoxName);
        EXPECT_NE(box, 0u) << "no message box";
        EXPECT_TRUE(desktop::WaitUntil([&] { return session_.ActiveWindow() == box; }))
            << "the box never had the focus";
        return box;
    }
    bool WaitUntilGone(desktop::WindowId window) {
        return desktop::WaitUntil([&] { return !session_.IsViewable(window); });
    }

    TestHome home_;
    std::string spool_;
    std::string runtime_;
    desktop::DesktopSession session_;
};
