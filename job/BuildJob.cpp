#include "job/BuildJob.h"

#include "job/DirectCommand.h"
#include "job/MeasurementCommands.h"
#include "job/RingRewrite.h"
#include "job/SetupBox.h"
#include "nc/NcAnalyzer.h"
#include "nc/NcModalState.h"
#include "nc/NcNumberText.h"

#include "platform/LeadingNumber.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace job {

namespace {

// The ring factor: the double nearest to 1/260.
constexpr double kRingFactor = 0.0038461538461538464;
// The inside vise on the ZK-7 leaves the ring by moving out instead of ending.
constexpr std::string_view kProgramEnd = "M30";
constexpr std::string_view kInsideExit = "G00 X-40";

// A truncated double as a 32-bit value, or nothing when it does not fit.
std::optional<std::int32_t> TruncatedInt(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

void AppendD(std::string& out, std::int32_t v) {
    char text[nc::kNumberTextSize];
    out.append(text, static_cast<std::size_t>(nc::WriteD(v, text)));
}

void AppendG(std::string& out, double v) {
    char text[nc::kNumberTextSize];
    out.append(text, static_cast<std::size_t>(nc::WriteG(v, text)));
}

// Appends a command made of a head and "%d" values separated by commas,
// then tail: "!MA" {a, b, c} ",0;\r\n" gives "!MAa,b,c,0;\r\n".
void AppendCommand(std::string& out, const char* head, std::span<const std::int32_t> values,
                   const char* tail) {
    out += head;
    bool first = true;
    for (std::int32_t v : values) {
        if (!first)
            out += ',';
        first = false;
        AppendD(out, v);
    }
    out += tail;
}

void AppendCommand(std::string& out, const char* head, std::initializer_list<std::int32_t> values,
                   const char* tail) {
    AppendCommand(out, head, std::span<const std::int32_t>(values.begin(), values.size()), tail);
}

// "H5 X%g A%g I%g J%g K%d Z%d P%d\r\n"
void AppendH5(std::string& out, double x, double a, double i, double j, int k, int z, int p) {
    out += "H5 X";
    AppendG(out, x);
    out += " A";
    AppendG(out, a);
    out += " I";
    AppendG(out, i);
    out += " J";
    AppendG(out, j);
    out += " K";
    AppendD(out, k);
    out += " Z";
    AppendD(out, z);
    out += " P";
    AppendD(out, p);
    out += "\r\n";
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos)
        return;
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    std::size_t done = 0;
    while (at != std::string::npos) {
        result.append(text, done, at - done);
        result.append(to);
        done = at + from.size();
        at = text.find(from, done);
    }
    result.append(text, done, std::string::npos);
    text = std::move(result);
}

BuildResult Refuse(std::string message) {
    BuildResult result;
    result.Error = std::move(message);
    return result;
}

// The command that tells the machine which vise holds the work.
const char* ViseCommand(int viseIndex) {
    if (viseIndex == kViseRotary)
        return kViseRotaryCommand;
    if (viseIndex == kViseInside)
        return kViseInsideCommand;
    return kViseFlatAnyCommand;
}

// Loads the NC text into the analyzer and rewrites its feed rates; the
// refusal when the text cannot be sent as this job.
std::optional<std::string> LoadNcText(nc::NcAnalyzer& analyzer, const JobSettings& settings,
                                      bool rotaryVise, const char* ncText, std::size_t ncLength,
                                      std::int32_t firstLine) {
    const std::int32_t feed = platform::LeadingInt(settings.FeedRateText);
    analyzer.SetFirstLine(firstLine);
    analyzer.LoadText(ncText, ncLength);
    if (analyzer.Fault().Found)
        return analyzer.Fault().Message;
    // Nothing but blank, "%" or comment lines: a job of prologue alone
    // would start the machine for nothing.
    if (!analyzer.HasWords())
        return "The NC text holds no moves or commands.";
    if (rotaryVise) {
        // The rotary rewrite reads X and Y as absolute millimetres.
        if (analyzer.IncrementalLine() != 0)
            return "Line " + std::to_string(analyzer.IncrementalLine()) +
                   " of the NC text moves by incremental distances (G91), but a job on the "
                   "rotary or inside vise needs absolute coordinates (G90): save the NC "
                   "text with absolute coordinates.";
        if (analyzer.InchLine() != 0)
            return "Line " + std::to_string(analyzer.InchLine()) +
                   " of the NC text moves in inches (G20), but a job on the rotary or "
                   "inside vise needs millimetres (G21): save the NC text in millimetres.";
    }
    analyzer.RewriteFeed(feed / 2, feed);
    if (analyzer.Fault().Found)
        return analyzer.Fault().Message;
    return std::nullopt;
}

// The set-up commands that position and measure the work, which need the
// extents, and the rotary rewrite of a ring job; the refusal when they
// cannot be given.
std::optional<std::string> AppendSetupCommands(std::string& prologue, nc::NcAnalyzer& analyzer,
                                               const JobSettings& settings,
                                               const RingRewrite& ring) {
    const bool rotaryVise = ring.Applies;
    const bool zk7 = settings.ModelIndex == kModelZk7;
    const bool measured =
        settings.MeasureIndex == kMeasureHeight || settings.MeasureIndex == kMeasureSlope;
    if (!rotaryVise && !measured)
        return std::nullopt;
    if (analyzer.PointCount() < 2)
        return "The NC text gives fewer than two points of tool path, so its size is "
               "unknown; the set-up commands of this job need it.";
    const nc::NcExtents e = analyzer.GetExtents();
    const std::optional<SetupBox> box = SetupBoxOf(e);
    if (!box)
        return "The tool path is too large for the set-up commands of the job.";
    const std::int32_t W = box->W;
    const std::int32_t H = box->H;

    if (rotaryVise && zk7) {
        const double s = settings.RingSize * kRingFactor;
        auto a = TruncatedInt(e.MinX / s);
        auto b = TruncatedInt(W / s);
        auto diameter = TruncatedInt(settings.RingDiameter *
                                     (settings.ViseIndex == kViseInside ? -100.0 : 100.0));
        if (!a || !b)
            return "The ring size is too small for the size of the tool path.";
        if (!diameter)
            return "The ring diameter is out of range.";
        if (settings.ViseIndex == kViseRotary) {
            AppendCommand(prologue, "!MA", {*a, e.MinY, *b, H}, ",0;\r\n");
            if (settings.MeasureIndex == 0)
                AppendCommand(prologue, "!ZR", {*diameter}, ";\r\n");
        } else {
            AppendCommand(prologue, "!ZR", {*diameter}, ";\r\n");
            AppendCommand(prologue, "!ZC", {200}, ";\r\n");
            AppendCommand(prologue, "!MA", {*a, e.MinY, *b, H}, ",1;\r\n");
        }
    } else if (rotaryVise) {
        const double x = e.MinY * kMillimetresPerUnit;
        const double a = (e.MinX * kMillimetresPerUnit * 360) / settings.RingSize;
        const double i = H * kMillimetresPerUnit;
        const double j = (W * kMillimetresPerUnit * 360) / settings.RingSize;
        if (!std::isfinite(a) || !std::isfinite(j))
            return "The ring size is too small for the size of the tool path.";
        const int k = settings.ViseIndex == kViseInside ? 1 : 0;
        AppendH5(prologue, x, a, i, j, k, 0, 1);
        AppendH5(prologue, x, a, i, j, k, 1, 0);
    } else {
        for (const MeasurementCommand& command : MeasurementCommands(settings.MeasureIndex, *box))
            AppendCommand(prologue, command.Head, command.Values, command.Tail);
    }
    if (rotaryVise) {
        analyzer.RewriteRotary(ring.Circumference, ring.Mirror);
        if (analyzer.Fault().Found)
            return analyzer.Fault().Message;
    }
    return std::nullopt;
}

// Coolant on before the body and off after it, with the dwell times in
// milliseconds; the refusal when a dwell time is out of range.
std::optional<std::string> AppendCoolantCommands(std::string& prologue, std::string& epilogue,
                                                 const JobSettings& settings) {
    if (settings.CoolantOn != 1)
        return std::nullopt;
    auto on = TruncatedInt(platform::LeadingDouble(settings.DwellOnText) * 1000);
    auto off = TruncatedInt(platform::LeadingDouble(settings.DwellOffText) * 1000);
    if (!on)
        return "The dwell time after coolant on is out of range.";
    if (!off)
        return "The dwell time after coolant off is out of range.";
    AppendCommand(prologue, "!ED1,", {*on}, ";\r\n");
    AppendCommand(epilogue, "!ED0,", {*off}, ";\r\n");
    return std::nullopt;
}

BuildResult Build(const JobSettings& settings, const char* ncText, std::size_t ncLength,
                  std::int32_t firstLine) {
    const RingRewrite ring = RingRewriteFor(settings);
    const bool rotaryVise = ring.Applies;
    const bool zk7 = settings.ModelIndex == kModelZk7;

    std::string prologue = ViseCommand(settings.ViseIndex);
    std::string epilogue;
    if (rotaryVise && !(settings.RingSize > 0.0 && std::isfinite(settings.RingSize))) {
        char size[nc::kNumberTextSize];
        nc::WriteG(settings.RingSize, size);
        return Refuse(std::string("A job on the rotary or inside vise needs a ring size greater "
                                  "than 0 mm; the ring size is ") +
                      size + " mm.");
    }

    nc::NcAnalyzer analyzer;
    if (auto refusal = LoadNcText(analyzer, settings, rotaryVise, ncText, ncLength, firstLine))
        return Refuse(std::move(*refusal));

    // The machining method, on the models that have a choice.
    if (settings.ModelIndex == kModelZk9 || settings.ModelIndex == kModelBl40)
        prologue += settings.MethodIndex != 0 ? "!PM1;" : "!PM0;";

    if (auto refusal = AppendSetupCommands(prologue, analyzer, settings, ring))
        return Refuse(std::move(*refusal));

    // The NC body, by its counted length (a machine command sent as written
    // may hold a NUL byte, which must not end the body early).
    std::string_view body(analyzer.Text(), static_cast<std::size_t>(analyzer.TextLength()));

    if (auto refusal = AppendCoolantCommands(prologue, epilogue, settings))
        return Refuse(std::move(*refusal));

    // The inside vise on the ZK-7 leaves the work its own way at the end.
    std::string exitBody;
    if (settings.ViseIndex == kViseInside && zk7) {
        exitBody.assign(body);
        ReplaceAll(exitBody, kProgramEnd, kInsideExit);
        body = exitBody;
    }

    // A cutting job starts the spindle before the body.
    if (settings.MethodIndex != 0)
        prologue += "M03\r\n";

    BuildResult result;
    result.Ok = true;
    result.Text.reserve(prologue.size() + body.size() + epilogue.size());
    result.Text += prologue;
    result.Text += body;
    result.Text += epilogue;
    return result;
}

} // namespace

BuildResult BuildJob(const JobSettings& settings, const char* ncText, std::size_t ncLength,
                     std::int32_t firstLine) {
    // A refused job never reaches the machine, so it must not leave its modes
    // behind for the next job's interpretation.
    const nc::NcModal saved = nc::NcModalState();
    BuildResult result;
    try {
        result = Build(settings, ncText, ncLength, firstLine);
    } catch (const std::bad_alloc&) {
        result = Refuse("There is not enough memory to build the job.");
    }
    if (!result.Ok)
        nc::NcModalState() = saved;
    return result;
}

} // namespace job
