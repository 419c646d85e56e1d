// velmora-job info: what the interpreter finds in an NC data file.
#include "tools/velmora-job/JobOptions.h"
#include "tools/velmora-job/LoadNcDataFile.h"
#include "tools/velmora-job/Subcommand.h"

#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"
#include "nc/NcNumberText.h"

#include "platform/LeadingNumber.h"
#include "preview/JobCheck.h"

#include <cstdio>
#include <new>
#include <string>

namespace velmora_job {

namespace {

int RunInfo(const std::vector<std::string>& args);

const std::string kUsage =
    std::string(
        "Usage: velmora-job info [options] FILE\n"
        "Prints what Velmora finds in the NC data FILE (\"-\" for standard input),\n"
        "one item per line:\n"
        "  points N                    recorded tool-path points\n"
        "  extents MINX MINY MAXX MAXY in path units of 0.02 mm (the first point never\n"
        "                              counts; empty with fewer than two points)\n"
        "  size W H                    width and height in millimetres\n"
        "  centre X Y                  centre of the extents in millimetres\n"
        "  bytes N                     length of the NC text\n"
        "  blocks N                    blocks with words\n"
        "  mode G0n                    motion mode at the end; units mm|inch at the end\n"
        "  job flat|rotary             from the header's job fields (\"none\" without them)\n"
        "  ring-size MM, ring-diameter MM, fields ...  for a file with job fields\n"
        "  check: SENTENCE             one line for each thing that leaves the plate (a first\n"
        "                              job field WxH) or overlaps around the ring;\n"
        "                              \"check: passed\" when nothing does, no line when there\n"
        "                              is nothing to check against\n"
        "The job options set the settings the check uses (the probe points of --measure,\n"
        "the ring of --vise and --ring-size); the rest defaults from the job fields.\n"
        "A text that could not be sent unchanged is reported on standard error (status 1).\n\n"
        "Options:\n") +
    kJobOptionsUsage;

// Holds the pointer from kUsage.c_str(), so kUsage must be defined above and must not be modified
// afterwards.
const SubcommandRegistration kRegistration(
    {"info", "print points, extents, size and check of an NC data file", kUsage.c_str(), RunInfo});

std::string G(double v) {
    char text[nc::kNumberTextSize];
    nc::WriteG(v, text);
    return text;
}

// The check's lines: its findings, or that it passed; none without a plate
// or ring to check against.
std::string CheckLines(const preview::JobCheck& check) {
    // Tested before Passed(), so that a file with nothing to check against gives no line at all
    // instead of a misleading "passed".
    if (!check.Checked)
        return {};
    if (check.Passed())
        return "check: passed\n";
    std::string lines;
    for (const preview::CheckFinding& finding : check.Findings)
        lines += "check: " + finding.Sentence + "\n";
    return lines;
}

// Collects the whole report in one string and prints it at the end, so a text that fails to load
// or holds no words gives a message on standard error and nothing on standard output.
int RunInfo(const std::vector<std::string>& args) {
    JobOptions options;
    std::string error;
    // The shared parser accepts -o for all its callers, so info has to turn it down itself. In
    // that case parsing succeeded and error is still empty, which is how the next test tells the
    // two failures apart.
    if (!ParseJobOptions(args, options, error) || !options.OutputPath.empty()) {
        if (error.empty())
            error = "-o is not an option of info";
        PrintError("info: " + error + " (see velmora-job info --help)");
        return kExitUsage;
    }
    const std::vector<std::string>& files = options.Files;
    if (files.size() != 1) {
        PrintError("info: expected one FILE (see velmora-job info --help)");
        return kExitUsage;
    }
    NcDataFile file;
    if (!LoadNcDataFile(files[0], file, error)) {
        PrintError(error);
        return kExitFailed;
    }
    // Covers the check, the analysis and the building of the report, so running out of memory on a
    // large text ends with a message and kExitFailed.
    try {
        // First, from the interpreter's fresh modes, as the job would be built.
        const std::string checkLines = CheckLines(preview::CheckJob(
            ResolveJobSettings(options, file), file.NcText, SizeField(file), file.NcTextLine));
        nc::NcAnalyzer analyzer;
        // Passes on where the NC text starts in the file, as the check above also gets it, so both
        // count lines from the same place.
        analyzer.SetFirstLine(file.NcTextLine);
        analyzer.LoadText(file.NcText.data(), file.NcText.size());
        // Tested before the word count, so a faulty text is reported with the analyzer's own
        // message and not as an empty one.
        if (analyzer.Fault().Found) {
            PrintError(files[0] + ": " + analyzer.Fault().Message);
            return kExitFailed;
        }
        if (!analyzer.HasWords()) {
            PrintError(files[0] + ": The NC text holds no moves or commands.");
            return kExitFailed;
        }
        // Counted as the interpreter walks: lines without words before the
        // first word (a "%" start) are passed over, and the next one ends it.
        std::int32_t blocks = 0;
        // Back to the start of the text, because the loop below reads it block by block from the
        // current position.
        analyzer.SetPosition(0);
        nc::NcBlock block;
        // For "%", "G0 X1", "G1 X2" and then a line without words, the first block is skipped
        // because blocks is still 0, the next two are counted, and the last one ends the loop with
        // 2. Words after such a gap are not counted. The AtEnd test stops the loop when no block
        // with words was met.
        for (;;) {
            analyzer.ReadBlock(block);
            if (block.WordCount != 0)
                ++blocks;
            else if (blocks != 0 || analyzer.AtEnd())
                break;
        }

        const nc::NcExtents e = analyzer.GetExtents();
        // The first point never counts towards the extents, so with fewer than two points there is
        // nothing to measure and the sizes and centre below are set to 0.
        const bool empty = analyzer.PointCount() < 2;
        // Converted to double before subtracting, so the difference is not formed in the type of
        // the fields. MinX -500 and MaxX 1500 give 2000 units, or 40 mm.
        const double w = empty ? 0.0 : (static_cast<double>(e.MaxX) - e.MinX) * 0.02;
        const double h = empty ? 0.0 : (static_cast<double>(e.MaxY) - e.MinY) * 0.02;
        // The division is done in double as well, which keeps half units: 0 and 5 give 2.5 units,
        // or 0.05 mm, where a whole-number division would give 0.04.
        const double cx = empty ? 0.0 : (static_cast<double>(e.MinX) + e.MaxX) / 2 * 0.02;
        const double cy = empty ? 0.0 : (static_cast<double>(e.MinY) + e.MaxY) / 2 * 0.02;
        // These modes come from a free function and not from analyzer, so they reflect the
        // interpreter work done up to here. Read them after the block walk, and put no other
        // interpretation of NC text in between.
        const nc::NcModal& modal = nc::NcModalState();

        std::string out;
        out += "points " + std::to_string(analyzer.PointCount()) + "\n";
        out += "extents " + std::to_string(e.MinX) + " " + std::to_string(e.MinY) + " " +
               std::to_string(e.MaxX) + " " + std::to_string(e.MaxY) + "\n";
        out += "size " + G(w) + " " + G(h) + "\n";
        out += "centre " + G(cx) + " " + G(cy) + "\n";
        out += "bytes " + std::to_string(file.NcText.size()) + "\n";
        out += "blocks " + std::to_string(blocks) + "\n";
        // Mode is one above the G number: 1 prints G00 and 2 prints G01.
        out += "mode G0" + std::to_string(static_cast<int>(modal.Mode) - 1) + "\n";
        out += std::string("units ") + (modal.UnitFactor == 1.0 ? "mm" : "inch") + "\n";
        // FieldsComplete is tested before Fields is indexed, since the ring values below need the
        // third and fifth fields.
        if (file.HasHeader && file.FieldsComplete) {
            const bool rotary = IsRotaryJob(file.Fields);
            out += std::string("job ") + (rotary ? "rotary" : "flat") + "\n";
            // A flat job prints 0 for both ring values, whatever its third and fifth fields say,
            // so the lines are present for each file with usable job fields.
            out += "ring-size " + G(rotary ? platform::LeadingDouble(file.Fields[2]) : 0.0) + "\n";
            out +=
                "ring-diameter " + G(rotary ? platform::LeadingDouble(file.Fields[4]) : 0.0) + "\n";
            out += "fields " + file.Header + "\n";
        } else {
            out += "job none\n";
            if (file.HasHeader)
                out += "fields " + file.Header + " (fewer than five: not used)\n";
        }
        // Worked out before the analysis but printed last, in the order the usage text gives.
        out += checkLines;
        std::fwrite(out.data(), 1, out.size(), stdout);
        // Flushing pushes out buffered text before the exit status is chosen, so an error at that
        // point is returned as kExitFailed.
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
    } catch (const std::bad_alloc&) {
        PrintError(files[0] + ": not enough memory");
        return kExitFailed;
    }
}

} // namespace

} // namespace velmora_job
