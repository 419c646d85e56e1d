// velmora-job preview: draws the job's tool path, as the View dialog shows
// it, into a PNG or SVG file, without a display.
#include "tools/velmora-job/JobOptions.h"
#include "tools/velmora-job/Subcommand.h"

#include "preview/PreviewImage.h"
#include "preview/PreviewScene.h"

#include <QGuiApplication>
#include <QString>

#include <clocale>
#include <cstdio>
#include <string>

namespace velmora_job {

namespace {

int RunPreview(const std::vector<std::string>& args);

const std::string kUsage =
    std::string("Usage: velmora-job preview [options] FILE -o OUT.png|OUT.svg\n"
                "Draws the tool path of the job for the NC data FILE (\"-\" for standard input)\n"
                "as the View dialog shows it: cutting moves solid, rapid moves dashed, the\n"
                "extents with their size, the plate of a WxH size field, the points that the\n"
                "measurement probes, and for a ring job the layout unwrapped around the ring\n"
                "(0 to 360 degrees). The name of OUT decides the format: PNG or SVG.\n\n"
                "Options:\n"
                "  -o OUT             the picture to write (required)\n"
                "  --size WxH         the picture's size in pixels (default 900x600)\n") +
    kJobOptionsUsage;

const SubcommandRegistration
    kRegistration({"preview", "draw the tool path of an NC data file into a PNG or SVG picture",
                   kUsage.c_str(), RunPreview});

QtMessageHandler previousHandler = nullptr;

// Qt notes at start-up that it has no runtime folder when XDG_RUNTIME_DIR is
// not set (a login without a session: ssh, su, cron). A picture needs none:
// that note is left out, every other message goes on as before.
void LeaveOutRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

bool ParsePixels(const std::string& text, int& width, int& height) {
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%dx%d%n", &width, &height, &consumed) != 2 ||
        consumed != static_cast<int>(text.size()))
        return false;
    return width >= 16 && height >= 16 && width <= 16384 && height <= 16384;
}

int RunPreview(const std::vector<std::string>& args) {
    JobOptions options;
    std::string error;
    if (!ParseJobOptions(args, options, error, {{"--size", true}})) {
        PrintError("preview: " + error + " (see velmora-job preview --help)");
        return kExitUsage;
    }
    int width = 900, height = 600;
    if (auto size = options.Extra.find("--size");
        size != options.Extra.end() && !ParsePixels(size->second, width, height)) {
        PrintError("preview: --size wants WxH in pixels, each 16 to 16384, e.g. 900x600");
        return kExitUsage;
    }
    if (options.Files.size() != 1 || options.OutputPath.empty()) {
        PrintError("preview: expected one FILE and -o OUT.png or OUT.svg "
                   "(see velmora-job preview --help)");
        return kExitUsage;
    }
    const std::string& path = options.Files[0];
    NcDataFile file;
    if (!LoadNcDataFile(path, file, error)) {
        PrintError(error);
        return kExitFailed;
    }
    std::string warning;
    job::JobSettings settings = ResolveJobSettings(options, file, &warning);
    if (!warning.empty())
        PrintError("warning: " + path + ": " + warning);
    const preview::PreviewScene scene =
        preview::BuildPreviewScene(settings, file.NcText, SizeField(file));
    if (!scene.Note.empty())
        PrintError("note: " + path + ": " + scene.Note);

    // Fonts need a GUI application; the picture needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "velmora-job";
    char* argv[] = {name, nullptr};
    previousHandler = qInstallMessageHandler(LeaveOutRuntimeFolderNote);
    QGuiApplication application(argc, argv);
    // Qt takes the user's locale; numbers stay as velmora-job writes them.
    std::setlocale(LC_ALL, "C");
    if (!preview::WritePreviewPicture(scene, options.OutputPath, width, height, error)) {
        PrintError("preview: " + error);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

} // namespace velmora_job
