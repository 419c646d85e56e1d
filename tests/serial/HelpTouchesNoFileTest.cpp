// Asking the programs for their usage or version reads nothing it need not
// and writes nothing: not even the COM numbers that a first discovery of the
// machine's serial ports would store.

#include "TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct HelpCase {
    const char* Name;
    std::vector<std::string> Command;
};

void PrintTo(const HelpCase& test, std::ostream* out) { *out << test.Name; }

// Runs the command with a Windows directory, runtime and temporary folder of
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
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

INSTANTIATE_TEST_SUITE_P(Programs, HelpTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
