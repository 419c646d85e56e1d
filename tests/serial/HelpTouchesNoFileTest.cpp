// Asking the programs for their usage or version reads nothing it need not
// and writes nothing: not even the COM numbers that a first discovery of the
// machine's serial ports would store.

#include "TestHome.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct HelpCase {
    const char* Name;
    std::vector<std::string> Command;
};

void PrintTo(const HelpCase& test, std::ostream* out) { *out << test.Name; }

// Runs the command with a settings folder, runtime and temporary folder of
// its own (the real device tree, so that ports are there to discover); its
// exit status.
int RunIsolated(std::vector<std::string> command, const std::string& folders) {
    std::vector<std::string> environment = {"VELMORA_HOME=" + folders + "/home",
                                            "XDG_RUNTIME_DIR=" + folders + "/run",
                                            "XDG_CONFIG_HOME=" + folders + "/config",
                                            "HOME=" + folders + "/user",
                                            "TMPDIR=" + folders + "/tmp",
                                            "VELMORA_SPOOL_DIR=" + folders + "/spool",
                                            "QT_QPA_PLATFORM=offscreen"};
    return ChildProcess(std::move(command), {.Output = ChildStream::Null,
                                             .Errors = ChildStream::Inherit,
                                             .Environment = std::move(environment)})
        .Wait();
}

class HelpTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpTest, WritesNoFile) {
    TestHome folders;
    const std::vector<std::string> kFolders = {"home", "run", "config", "user", "tmp", "spool"};
    for (const std::string& name : kFolders)
        std::filesystem::create_directory(folders.File(name));
    std::filesystem::permissions(folders.File("run"), std::filesystem::perms::owner_all);
    EXPECT_EQ(RunIsolated(GetParam().Command, folders.Path()), 0);
    for (const std::string& name : kFolders)
        EXPECT_TRUE(std::filesystem::is_empty(folders.File(name))) << name;
}

std::vector<HelpCase> Cases() {
    std::vector<HelpCase> cases = {
        {"JobHelp", {VELMORA_JOB, "help"}},
        {"JobHelpOfSend", {VELMORA_JOB, "help", "send"}},
        {"JobDashHelp", {VELMORA_JOB, "--help"}},
        {"JobSendDashHelp", {VELMORA_JOB, "send", "--help"}},
        {"JobVersion", {VELMORA_JOB, "--version"}},
    };
#ifdef VELMORA_APP
    cases.push_back({"AppHelp", {VELMORA_APP, "--help"}});
    cases.push_back({"AppVersion", {VELMORA_APP, "--version"}});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpTest, ::testing::ValuesIn(Cases()), CaseName());

} // namespace
