#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

// The open-file and save-file dialogs. Filters are written as
// "Description|pattern|Description|pattern||". A test installs a handler that
// answers in place of the operator and reads the request.

struct FileDialogRequest {
    bool Save = false;
    std::string Filter;
    std::string DefaultExtension;
    std::string FileName;
    bool FileMustExist = false;
    bool AllowMultiSelect = false;
};

// What the operator chose: no path when they cancelled, else the chosen
// path, or with multiple selection allowed every chosen file in order. A
// handler may answer with one path or none (std::optional) or with a list.
struct FileDialogAnswer {
    std::vector<std::string> Paths;

    FileDialogAnswer() = default;
    FileDialogAnswer(std::nullopt_t) {}
    FileDialogAnswer(std::optional<std::string> path) {
        if (path)
            Paths.push_back(std::move(*path));
    }
    FileDialogAnswer(std::vector<std::string> paths) : Paths(std::move(paths)) {}
};

using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
// A save dialog's answer gets ".<DefaultExtension>" when the chosen name has
// none of its own, whether the operator or a test's handler answered.
// The first chosen path, or nothing when the operator cancelled.
std::optional<std::string> RunFileDialog(const FileDialogRequest& request);
// Every chosen path (several with AllowMultiSelect); empty when cancelled.
std::vector<std::string> RunFileDialogForFiles(const FileDialogRequest& request);

// path with ".extension" appended when its file name has no extension ("a/b"
// becomes "a/b.nc", "a/b.txt" and "a/.b.nc" stay); a hidden file's leading
// dot does not count as one.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// "A|*.a|B|*.*||" as a Qt name filter list: "A (*.a);;B (*)". A description
// that already ends with its patterns ("A (*.a)|*.a") keeps them once.
std::string QtNameFilters(const std::string& filter);

} // namespace platform::ui
