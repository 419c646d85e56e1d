#pragma once

#include <functional>
#include <optional>
#include <string>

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

// The chosen path, or nothing when the operator cancelled. With multiple
// selection allowed, the first chosen file.
using FileDialogHandler = std::function<std::optional<std::string>(const FileDialogRequest&)>;

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
std::optional<std::string> RunFileDialog(const FileDialogRequest& request);

// "A|*.a|B|*.*||" as a Qt name filter list: "A (*.a);;B (*)".
std::string QtNameFilters(const std::string& filter);

} // namespace platform::ui
