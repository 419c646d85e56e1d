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

// The chosen paths in the order the dialog gives them (one, unless multiple
// selection is allowed); none when the operator cancelled.
using FileDialogHandler =
    std::function<std::vector<std::string>(const FileDialogRequest&)>;

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
std::vector<std::string> RunFileDialog(const FileDialogRequest& request);
// The first chosen path, or nothing when the operator cancelled.
std::optional<std::string> RunSingleFileDialog(const FileDialogRequest& request);

// "A|*.a|B|*.*||" as a Qt name filter list: "A (*.a);;B (*)".
std::string QtNameFilters(const std::string& filter);

} // namespace platform::ui
