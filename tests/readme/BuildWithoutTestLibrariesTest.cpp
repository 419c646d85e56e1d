// ./scripts/start installs only what the programs need, without GoogleTest or
// the benchmark library: the tree must configure without them and still hold
// every program the demo runs.
#include "TestHome.h"
#include "support/ChildProcess.h"
#include "support/ReadFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BuildWithoutTestLibraries, ConfiguresWithEveryProgramTheDemoRuns) {
    TestHome home;
    const std::string build = home.File("build");
    ProgramRun configure = RunProgram(
        {"/usr/bin/env", "cmake", "-S", VELMORA_SOURCE_DIR, "-B", build, "-G", "Ninja",
         "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"});
    ASSERT_EQ(configure.Status, 0) << configure.Out << configure.Err;
    EXPECT_NE(configure.Out.find("GoogleTest is not installed"), std::string::npos)
        << "the test library was found after all: " << configure.Out;
    ProgramRun targets = RunProgram({"/usr/bin/env", "ninja", "-C", build, "-t", "targets", "all"});
    ASSERT_EQ(targets.Status, 0) << targets.Err;
    for (const char* program :
         {"shell/velmora: CXX_EXECUTABLE", "tools/velmora-job/velmora-job: CXX_EXECUTABLE",
          "tools/virtual-engraver/virtual-engraver: CXX_EXECUTABLE",
          "tests/support/velmora-scripted: CXX_EXECUTABLE"})
        EXPECT_NE(targets.Out.find(program), std::string::npos) << program << " is not built";
}

} // namespace
