#pragma once

#include "TestHome.h"
#include "UiTestSupport.h"
#include "job/JobFields.h"
#include "platform/ui/FileDialog.h"
#include "support/ScopedEnv.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <QListWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A main window on a fresh settings folder with its own spool folder, for
// the tests of the panels. Job fields and the spool file are set before
// Open, as a CAM program would set them before starting Velmora.
class PanelTest : public testing::Test {
protected:
    PanelTest() : spool_(home_.Path() + "/spool"), spoolFolder_("VELMORA_SPOOL_DIR", spool_) {
        std::filesystem::create_directories(spool_);
        job::ParseJobFields("");
    }
    ~PanelTest() override {
        if (window_)
            window_->KillTimer(ui::MainWindow::kModelPromptTimer);
        window_.reset();
        job::ParseJobFields("");
    }

    ui::MainWindow& Open() {
        window_ = std::make_unique<ui::MainWindow>();
        window_->Create();
        return *window_;
    }

    void WriteSpool(const std::string& bytes) const {
        std::ofstream(spool_ + "/ncdata.dat", std::ios::binary) << bytes;
    }
    std::string SpoolPath() const { return spool_ + "/ncdata.dat"; }

    QListWidget& Presets() const { return *window_->ControlAs<QListWidget>(ui::id::kPresetList); }
    std::vector<std::string> PresetTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < Presets().count(); ++i)
            texts.push_back(Presets().item(i)->text().toStdString());
        return texts;
    }
    std::string SelectedPreset() const {
        return Presets().currentItem() ? Presets().currentItem()->text().toStdString() : "";
    }

    TestHome home_;
    std::string spool_;
    ScopedEnv spoolFolder_;
    std::unique_ptr<ui::MainWindow> window_;
};

// Answers the file dialogs in place of the operator while it lives.
class FileAnswer {
public:
    explicit FileAnswer(std::optional<std::string> path)
        : FileAnswer(path ? std::vector<std::string>{*path} : std::vector<std::string>{}) {}
    // Several files chosen at once (none: cancelled).
    explicit FileAnswer(std::vector<std::string> paths) {
        previous_ = platform::ui::SetFileDialogHandler(
            [this, paths](const platform::ui::FileDialogRequest& request) {
                requests_.push_back(request);
                return platform::ui::FileDialogAnswer(paths);
            });
    }
    ~FileAnswer() { platform::ui::SetFileDialogHandler(std::move(previous_)); }
    FileAnswer(const FileAnswer&) = delete;
    FileAnswer& operator=(const FileAnswer&) = delete;
    const std::vector<platform::ui::FileDialogRequest>& Requests() const { return requests_; }

private:
    platform::ui::FileDialogHandler previous_;
    std::vector<platform::ui::FileDialogRequest> requests_;
};

// An NC data item's NC text and job fields.
inline std::string NcTextOf(const ui::MainWindow& window, int position) {
    const ui::NcDataItem* item = window.NcDataItemAt(position);
    return item ? item->NcText : std::string("(none)");
}

inline std::string JobParamsOf(const ui::MainWindow& window, int position) {
    const ui::NcDataItem* item = window.NcDataItemAt(position);
    return item ? item->JobParams : std::string("(none)");
}

inline int CountBoxes(const BoxRecorder& boxes, const std::string& text) {
    int count = 0;
    for (const auto& request : boxes.Requests())
        count += request.Text == text ? 1 : 0;
    return count;
}

inline constexpr char kNoPortText[] =
    "No communication port is found.\r\n\r\nCheck connection to engraver.";
