// velmora-job build: writes the job text, byte for byte what would go to the
// machine, to standard output or to a file.
#include "tools/velmora-job/JobOptions.h"
#include "tools/velmora-job/OutputFile.h"
#include "tools/velmora-job/PrepareJob.h"
#include "tools/velmora-job/Subcommand.h"

#include <cstdio>
#include <string>

namespace velmora_job {

namespace {

int RunBuild(const std::vector<std::string>& args);

// Joined at program start, so it must stay above kRegistration: objects in one source file are
// initialised in order, and the registration takes a pointer into this string.
const std::string kUsage =
    std::string("Usage: velmora-job build [options] FILE\n"
                "Builds the job for the NC data FILE (\"-\" for standard input) and writes it,\n"
                "byte for byte what would go to the machine, to standard output.\n"
                "FILE may begin with a \"^\" header line of the five job fields.\n"
                "The job is checked against the plate (a first job field WxH) or the ring:\n"
                "what leaves them is said on standard error.\n"
                "Exit status: 0 written, 1 refused job or I/O error, 2 usage error,\n"
                "3 refused by --check.\n\n"
                "Options:\n"
                "  -o OUT             write the job to OUT instead\n") +
    kCheckOptionUsage + kJobOptionsUsage;

const SubcommandRegistration kRegistration({"build", "write the job text for an NC data file",
                                            kUsage.c_str(), RunBuild});

int RunBuild(const std::vector<std::string>& args) {
    JobOptions options;
    std::string error;
    // The extra entry makes --check a flag without a value. The parser records it in options.Extra
    // under its name, and options as a whole goes on to PrepareJob.
    if (!ParseJobOptions(args, options, error, {{"--check", false}})) {
        PrintError("build: " + error + " (see velmora-job build --help)");
        return kExitUsage;
    }
    std::string jobText;
    // A status other than kExitOk becomes the exit status unchanged, so a refusal keeps its own
    // code. WriteOutput is reached only after kExitOk, so a job that failed here is not written to
    // OUT.
    if (int status = PrepareJob("build", options, jobText); status != kExitOk)
        return status;
    if (!WriteOutput(options.OutputPath, jobText, error)) {
        PrintError(error);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

} // namespace velmora_job
