/*
 * Turns parsed options into job text in one pass: load the file, resolve the settings, check the
 * tool path, build the job, then report the findings. A usage, load or build error returns early
 * and leaves the caller's outputs untouched. A refusal by the check comes last, so the outputs are
 * already filled when kExitCheck is returned.
 */
#include "tools/velmora-job/PrepareJob.h"

#include "tools/velmora-job/Subcommand.h"

#include "job/BuildJob.h"
#include "preview/JobCheck.h"

namespace velmora_job {

const char* const kCheckOptionUsage =
    "  --check            refuse a job that leaves its plate or overlaps around its ring\n"
    "                     (exit status 3); without it such a job is sent with warnings\n";

namespace {

// The findings on standard error; true when the job may go on.
bool ReportCheck(const std::string& path, const preview::JobCheck& check, bool refuse) {
    // Findings are printed in either mode; refuse only drops the "warning: " prefix and lets a
    // failed check stop the job.
    for (const preview::CheckFinding& finding : check.Findings)
        PrintError((refuse ? "" : "warning: ") + path + ": check: " + finding.Sentence);
    if (refuse && !check.Passed())
        PrintError(path + ": job refused by the check");
    return !refuse || check.Passed();
}

} // namespace

int PrepareJob(const char* command, const JobOptions& options, std::string& jobText,
               PreparedJob* prepared) {
    if (options.Files.size() != 1) {
        PrintError(std::string(command) + ": expected one FILE (see velmora-job " + command +
                   " --help)");
        return kExitUsage;
    }
    const std::string& path = options.Files[0];
    NcDataFile file;
    std::string error;
    if (!LoadNcDataFile(path, file, error)) {
        PrintError(error);
        return kExitFailed;
    }
    std::string warning;
    const job::JobSettings resolved = ResolveJobSettings(options, file, &warning);
    if (!warning.empty())
        PrintError("warning: " + path + ": " + warning);
    // Before the build, which leaves the interpreter's modes as the job ends.
    const preview::JobCheck check =
        preview::CheckJob(resolved, file.NcText, SizeField(file), file.NcTextLine);
    job::BuildResult result =
        job::BuildJob(resolved, file.NcText.data(), file.NcText.size(), file.NcTextLine);
    // A build error ends here, before the check's findings are printed.
    if (!result.Ok) {
        PrintError(path + ": job refused: " + result.Error);
        return kExitFailed;
    }
    const bool goOn = ReportCheck(path, check, options.Extra.count("--check") != 0);
    // The NC text is moved out only now, because the check and the build both read it from file.
    if (prepared)
        *prepared = PreparedJob{resolved, path, std::move(file.NcText)};
    jobText = std::move(result.Text);
    return goOn ? kExitOk : kExitCheck;
}

} // namespace velmora_job
