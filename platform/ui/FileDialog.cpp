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

std::vector<std::string> ShowQtDialog(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                         : QApplication::activeWindow());
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.Save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else
        dialog.setFileMode(request.AllowMultiSelect ? QFileDialog::ExistingFiles
                           : request.FileMustExist  ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    dialog.setNameFilters(
        ToQString(QtNameFilters(request.Filter)).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    if (!request.DefaultExtension.empty())
        dialog.setDefaultSuffix(ToQString(request.DefaultExtension));
    if (!request.FileName.empty())
        dialog.selectFile(ToQString(request.FileName));
    std::vector<std::string> chosen;
    if (dialog.exec() != QDialog::Accepted)
        return chosen;
    for (const QString& file : dialog.selectedFiles())
        chosen.push_back(ToStdString(file));
    return chosen;
}

} // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    std::lock_guard guard(HandlerLock());
    FileDialogHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

std::vector<std::string> RunFileDialog(const FileDialogRequest& request) {
    FileDialogHandler handler;
    {
        std::lock_guard guard(HandlerLock());
        handler = CurrentHandler();
    }
    return handler ? handler(request) : ShowQtDialog(request);
}

std::optional<std::string> RunSingleFileDialog(const FileDialogRequest& request) {
    std::vector<std::string> chosen = RunFileDialog(request);
    if (chosen.empty())
        return std::nullopt;
    return chosen.front();
}

std::string QtNameFilters(const std::string& filter) {
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return ToStdString(filters.join(QStringLiteral(";;")));
}

} // namespace platform::ui
