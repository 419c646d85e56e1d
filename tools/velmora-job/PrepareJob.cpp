#include "tools/velmora-job/PrepareJob.h"

#include "tools/velmora-job/Subcommand.h"

#include "job/BuildJob.h"

namespace velmora_job {

int PrepareJob(const char* command, const JobOptions& options, std::string& jobText,
               job::JobSettings* settings) {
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
    job::BuildResult result =
        job::BuildJob(resolved, file.NcText.data(), file.NcText.size(), file.NcTextLine);
    if (!result.Ok) {
        PrintError(path + ": job refused: " + result.Error);
        return kExitFailed;
    }
    jobText = std::move(result.Text);
    if (settings)
        *settings = resolved;
    return kExitOk;
}

} // namespace velmora_job
