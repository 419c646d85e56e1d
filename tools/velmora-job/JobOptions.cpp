/*
 * Turns command-line words into a JobOptions and then merges that with the job fields of a loaded
 * file into the settings for a job. ParseJobOptions stores what was given, leaving the optional
 * settings empty otherwise, so that ResolveJobSettings can tell "not given" from an explicit 0 or
 * -1. Precedence comes from the order of assignment there: built-in defaults first, then the
 * values of a rotary header, then the options. The name tables serve both for reading a choice and
 * for listing the accepted values in an error message.
 */
#include "tools/velmora-job/JobOptions.h"

#include "platform/IniDocument.h"
#include "platform/LeadingNumber.h"

#include <array>
#include <string_view>

namespace velmora_job {

// A plain pointer to a literal, set before any code runs, so the usage strings that other source
// files join at program start can rely on it.
const char* const kJobOptionsUsage =
    "  --model M          machine model: 0..6 or ZK-9, ZK-7, BL-40, BL-30, BL-25, BL-10,\n"
    "                     BL-LOOP (default: none)\n"
    "  --vise V           0..3 or Flat, Cutting, Rotary, Inside\n"
    "  --measure M        0..2 or N/A, Height, Slope\n"
    "  --method M         0..1 or Engraving, Cutting\n"
    "  --coolant 0|1      coolant on before cutting (default 0)\n"
    "  --feed TEXT        feed-rate text, read as its leading integer (default \"2mm/s\")\n"
    "  --ring-size MM     ring circumference in mm\n"
    "  --ring-diameter MM ring diameter in mm\n"
    "  --dwell-on TEXT    seconds after coolant on (default \"0\")\n"
    "  --dwell-off TEXT   seconds after coolant off (default \"0\")\n"
    "  (-1 selects none for --model, --vise, --measure and --method.)\n"
    "Settings not given default as the main window sets them from the file's job\n"
    "fields: a rotary job (fourth field not 0) gets vise Rotary, the ring size from\n"
    "field 3, the ring diameter from field 5 and measurement N/A; any other job\n"
    "vise, measurement and method none and no coolant.\n";

namespace {

// A name's position is the index stored in the settings, so the order matters. The explicit array
// size makes compilation fail when the count constant and the name list disagree.
constexpr std::array<const char*, job::kModelCount> kModels = std::to_array(job::kModelNames);
constexpr std::array<const char*, job::kViseCount> kVises = std::to_array(job::kViseNames);
constexpr std::array<const char*, job::kMeasureCount> kMeasures = std::to_array(job::kMeasureNames);
constexpr std::array<const char*, 2> kMethods = {"Engraving", "Cutting"};

// An index 0..N-1, -1, or one of the names.
template <std::size_t N>
std::optional<std::int32_t> ParseChoice(const std::string& text,
                                        const std::array<const char*, N>& names) {
    // -1 is a valid result meaning none; only nullopt means unreadable text. That lets "--vise -1"
    // override the Rotary vise of a rotary job.
    if (text == "-1")
        return -1;
    // Reads a single digit, which is enough while a table has at most ten names. With the two
    // methods "1" gives 1, while "2" matches no name either and is refused.
    if (text.size() == 1 && text[0] >= '0' && text[0] < static_cast<char>('0' + N))
        return text[0] - '0';
    for (std::size_t i = 0; i < N; ++i)
        if (platform::EqualsNoCase(text, names[i]))
            return static_cast<std::int32_t>(i);
    return std::nullopt;
}

// A whole text that is one decimal number.
std::optional<double> ParseMillimetres(const std::string& text) {
    // The number must span the whole text: "54.5mm" is refused because only 4 of its 6 characters
    // belong to it. A leading blank or tab is refused separately.
    if (text.empty() || platform::LeadingDoubleLength(text) != text.size() || text[0] == ' ' ||
        text[0] == '\t')
        return std::nullopt;
    return platform::LeadingDouble(text);
}

// For kMethods this gives "0..1, Engraving, Cutting".
template <std::size_t N> std::string ChoiceList(const std::array<const char*, N>& names) {
    std::string list = "0.." + std::to_string(N - 1);
    for (const char* name : names)
        list += std::string(", ") + name;
    return list;
}

} // namespace

// Stops at the first error, with error set and options holding what was read so far, so callers
// must not use options after false. A repeated option keeps its last value, while files add up in
// the order given.
bool ParseJobOptions(const std::vector<std::string>& args, JobOptions& options, std::string& error,
                     const std::vector<ExtraOption>& extra) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is a file name (standard input), and so is an empty argument. After "--"
        // everything is a file, even a name that starts with a dash.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Splits long options at the first "=", so "--feed=a=b" has the value "a=b". "-o=x" is not
        // split and ends up as an unknown option.
        if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const ExtraOption* extraOption = nullptr;
        for (const ExtraOption& e : extra)
            if (e.Name == name)
                extraOption = &e;
        // Keep this list in step with the chain of names below. That chain has no final else, so a
        // name added only here would be accepted together with its value and then silently
        // dropped.
        static const char* const kValueOptions[] = {
            "-o",     "--model",     "--vise",          "--measure",  "--method",   "--coolant",
            "--feed", "--ring-size", "--ring-diameter", "--dwell-on", "--dwell-off"};
        bool known = extraOption != nullptr;
        bool takesValue = extraOption && extraOption->TakesValue;
        for (const char* o : kValueOptions)
            if (name == o)
                known = takesValue = true;
        if (!known) {
            error = "unknown option '" + name + "'";
            return false;
        }
        std::string value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // Takes the next argument even when it starts with a dash, which "--vise -1"
                // depends on. The increment keeps the loop from reading it again as an option.
                value = args[++i];
            } else {
                error = "option '" + name + "' needs a value";
                return false;
            }
        } else if (inlineValue) {
            error = "option '" + name + "' takes no value";
            return false;
        }
        // Returns false so that a branch can set the message and leave in one statement.
        auto bad = [&](const std::string& expected) {
            error = "bad value '" + value + "' for " + name + " (expected " + expected + ")";
            return false;
        };
        if (extraOption) {
            // A flag is stored with an empty value, so its presence as a key is what tells that it
            // was given.
            options.Extra[name] = value;
        } else if (name == "-o") {
            if (value.empty())
                return bad("a file name");
            options.OutputPath = value;
        } else if (name == "--model") {
            // Assigns first and then tests whether a value is present, not what it is, so index 0
            // and -1 pass. The other choices and the ring measures work the same way.
            if (!(options.Model = ParseChoice(value, kModels)))
                return bad(ChoiceList(kModels));
        } else if (name == "--vise") {
            if (!(options.Vise = ParseChoice(value, kVises)))
                return bad(ChoiceList(kVises));
        } else if (name == "--measure") {
            if (!(options.Measure = ParseChoice(value, kMeasures)))
                return bad(ChoiceList(kMeasures));
        } else if (name == "--method") {
            if (!(options.Method = ParseChoice(value, kMethods)))
                return bad(ChoiceList(kMethods));
        } else if (name == "--coolant") {
            if (value != "0" && value != "1")
                return bad("0 or 1");
            options.Coolant = value[0] - '0';
        } else if (name == "--feed") {
            // Kept as text without a check here, as are the two dwell times.
            options.Feed = value;
        } else if (name == "--ring-size") {
            if (!(options.RingSize = ParseMillimetres(value)))
                return bad("a number of millimetres");
        } else if (name == "--ring-diameter") {
            if (!(options.RingDiameter = ParseMillimetres(value)))
                return bad("a number of millimetres");
        } else if (name == "--dwell-on") {
            options.DwellOn = value;
        } else if (name == "--dwell-off") {
            options.DwellOff = value;
        }
    }
    return true;
}

job::JobSettings ResolveJobSettings(const JobOptions& options, const NcDataFile& file,
                                    std::string* warning) {
    job::JobSettings s;
    s.FeedRateText = "2mm/s";
    // Only a notice for callers that pass a warning string: the settings still resolve, and the
    // incomplete fields are left unused.
    if (file.HasHeader && !file.FieldsComplete && warning)
        *warning = "the header line has fewer than five job fields; the job settings default as "
                   "for a file without job fields";
    // FieldsComplete guards the indexing of Fields here. Index 2 is field 3 of the usage text and
    // index 4 is field 5.
    if (file.HasHeader && file.FieldsComplete && IsRotaryJob(file.Fields)) {
        s.ViseIndex = job::kViseRotary;
        s.RingSize = platform::LeadingDouble(file.Fields[2]);
        s.RingDiameter = platform::LeadingDouble(file.Fields[4]);
        // 0 is N/A, a choice of its own and different from -1 for none.
        s.MeasureIndex = 0;
    }
    // From here on the given options replace what was set above, so these tests must stay below
    // the rotary block. Each replaces its own setting alone: with "--ring-size 60" on a rotary
    // file the size becomes 60, while the diameter still comes from field 5.
    if (options.Model)
        s.ModelIndex = *options.Model;
    if (options.Vise)
        s.ViseIndex = *options.Vise;
    if (options.Measure)
        s.MeasureIndex = *options.Measure;
    if (options.Method)
        s.MethodIndex = *options.Method;
    if (options.Coolant)
        s.CoolantOn = *options.Coolant;
    if (options.Feed)
        s.FeedRateText = *options.Feed;
    if (options.RingSize)
        s.RingSize = *options.RingSize;
    if (options.RingDiameter)
        s.RingDiameter = *options.RingDiameter;
    if (options.DwellOn)
        s.DwellOnText = *options.DwellOn;
    if (options.DwellOff)
        s.DwellOffText = *options.DwellOff;
    return s;
}

} // namespace velmora_job
