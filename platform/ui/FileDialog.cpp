/*
 * Gets file paths from an installed handler or, when there is none, from a Qt file dialog.
 * RunFileDialog takes the first path of RunFileDialogForFiles, which copies the shared handler
 * under a lock, collects the answer and completes the names for a save. The filter text is
 * translated just for the Qt dialog, so a handler sees it as the caller wrote it.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/TextConversion.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include <mutex>

namespace platform::ui {

namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

FileDialogHandler& CurrentHandler() {
    static FileDialogHandler handler;
    return handler;
}

FileDialogAnswer ShowQtDialog(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                         : QApplication::activeWindow());
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.Save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else
        dialog.setFileMode(request.AllowMultiSelect ? QFileDialog::ExistingFiles
                           : request.FileMustExist  ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    // QtNameFilters joins its entries with ";;" and they are split again here; skipping empty
    // parts keeps an empty filter from adding a blank entry.
    dialog.setNameFilters(
        ToQString(QtNameFilters(request.Filter)).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    if (!request.DefaultExtension.empty())
        dialog.setDefaultSuffix(ToQString(request.DefaultExtension));
    if (!request.FileName.empty())
        dialog.selectFile(ToQString(request.FileName));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    FileDialogAnswer answer;
    for (const QString& file : dialog.selectedFiles())
        answer.Paths.push_back(ToStdString(file));
    return answer;
}

} // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    std::lock_guard guard(HandlerLock());
    FileDialogHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

std::vector<std::string> RunFileDialogForFiles(const FileDialogRequest& request) {
    FileDialogHandler handler;
    {
        // The lock covers the copy alone. The handler or dialog then runs unlocked, so it may call
        // SetFileDialogHandler without deadlock, and a handler replaced meanwhile stays alive
        // until it returns.
        std::lock_guard guard(HandlerLock());
        handler = CurrentHandler();
    }
    std::vector<std::string> paths = (handler ? handler(request) : ShowQtDialog(request)).Paths;
    if (request.Save && !request.DefaultExtension.empty())
        for (std::string& path : paths)
            path = WithDefaultExtension(path, request.DefaultExtension);
    return paths;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot that begins the name makes a hidden file, not an extension.
    const std::size_t dot = path.find_last_of('.');
    // The dot must lie inside the file name: in "a.d/b" it is at 1 and the name starts at 4, so
    // the extension is still added. A path that is empty or ends in a slash has no name to extend
    // and comes back unchanged.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    if (hasExtension || nameStart == path.size())
        return path;
    return path + "." + extension;
}

std::optional<std::string> RunFileDialog(const FileDialogRequest& request) {
    std::vector<std::string> paths = RunFileDialogForFiles(request);
    if (paths.empty())
        return std::nullopt;
    return std::move(paths.front());
}

std::string QtNameFilters(const std::string& filter) {
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Walks description and pattern in pairs. "A|*.a||" splits into "A", "*.a", "", "", so the
    // empty description at index 2 ends the list; a last description without a pattern is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        // To Qt "*.*" demands a dot in the name, so "*" replaces it to list files without an
        // extension too. Qt separates patterns with spaces, not semicolons.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already ends with its patterns is the filter
        // as the dialog shows it: they are not repeated.
        const QString list = QStringLiteral("(") + patterns + QLatin1Char(')');
        filters << (parts[i].endsWith(list) ? parts[i] : parts[i] + QLatin1Char(' ') + list);
    }
    return ToStdString(filters.join(QStringLiteral(";;")));
}

} // namespace platform::ui
