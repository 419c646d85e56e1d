// scripts/deps as a newcomer meets it: not root and without sudo it names the
// missing packages and the one command that installs them as root, and ends
// with status 1; with sudo it runs apt-get through it with the frontend that
// asks no questions. The system's own tools stand in a folder of links, beside
// stand-ins for id (a user, not root), dpkg-query (nothing installed) and
// sudo (which only writes down what it was asked).
#include "TestHome.h"
#include "support/ChildProcess.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDeps = VELMORA_SOURCE_DIR "/scripts/deps";

class DepsScript : public testing::Test {
protected:
    void SetUp() override {
        tools_ = fs::path(home_.Path()) / "tools";
        fs::create_directories(tools_);
        for (const char* tool :
             {"bash", "env", "awk", "grep", "cat", "apt-get", "apt-cache", "dpkg"})
            for (const char* folder : {"/usr/bin", "/bin"})
                if (fs::exists(fs::path(folder) / tool) && !fs::exists(tools_ / tool)) {
                    fs::create_symlink(fs::path(folder) / tool, tools_ / tool);
                    break;
                }
        Script("id", "echo 1000");
        Script("dpkg-query", "exit 1");
    }

    void Script(const std::string& name, const std::string& body) {
        const fs::path path = tools_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }

    ProgramRun Deps(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"/usr/bin/env", "PATH=" + tools_.string(), kDeps};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProgram(argv);
    }

    TestHome home_;
    fs::path tools_;
};

TEST_F(DepsScript, WithoutSudoItNamesTheMissingPackagesAndTheCommandForRoot) {
    ProgramRun run = Deps({"build"});
    EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("missing Debian packages for build: g++ cmake "), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Err.find("you are not root and there is no sudo"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("  su -c 'apt-get update && apt-get install --no-install-recommends "
                           "g++ cmake ninja-build "),
              std::string::npos)
        << run.Err;
    // Only the purpose asked for.
    EXPECT_EQ(run.Err.find("xvfb"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("sudo: command not found"), std::string::npos) << run.Err;
}

TEST_F(DepsScript, WithSudoAptGetRunsThroughItWithTheNoninteractiveFrontend) {
    const fs::path log = fs::path(home_.Path()) / "sudo.log";
    Script("sudo", "echo \"$*\" >> " + log.string());
    ProgramRun run = Deps({"format"});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_EQ(ReadFile(log), "env DEBIAN_FRONTEND=noninteractive apt-get update -qq\n"
                             "env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "
                             "--no-install-recommends clang-format git\n");
}

TEST_F(DepsScript, ListsThePackagesOfEachPurposeAndRefusesAnUnknownOne) {
    ProgramRun list = Deps({"--list", "format", "build"});
    EXPECT_EQ(list.Status, 0) << list.Err;
    EXPECT_EQ(list.Out.rfind("clang-format\ngit\ng++\n", 0), 0u) << list.Out;
    ProgramRun unknown = Deps({"everything"});
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_NE(unknown.Err.find("unknown purpose 'everything'"), std::string::npos) << unknown.Err;
    EXPECT_EQ(Deps({}).Status, 2);
}

} // namespace
