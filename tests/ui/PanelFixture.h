#pragma once

#include "TestHome.h"
#include "UiTestSupport.h"
#include "job/JobFields.h"
#include "platform/ui/FileDialog.h"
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

// A main window on a fresh Windows directory with its own spool folder, for
// the tests of the panels. Job fields and the spool file are set before
// Open, as a CAM program would set them before starting Velmora.
class PanelTest : public testing::Test {
protected:
    PanelTest() {
        spool_ = home_.Path() + "/spool";
        std::filesystem::create_directories(spool_);
        const char* old = std::getenv("VELMORA_SPOOL_DIR");
        oldSpool_ = old ? old : "";
        hadSpool_ = old != nullptr;
        ::setenv("VELMORA_SPOOL_DIR", spool_.c_str(), 1);
        app::ParseJobFields("");
    }
    ~PanelTest() override {
        if (window_)
            window_->KillTimer(ui::MainWindow::kModelPromptTimer);
        window_.reset();
        if (hadSpool_)
            ::setenv("VELMORA_SPOOL_DIR", oldSpool_.c_str(), 1);
        else
            ::unsetenv("VELMORA_SPOOL_DIR");
        app::ParseJobFields("");
    }

    ui::MainWindow& Open() {
        window_ = std::make_unique<ui::MainWindow>();
        EXPECT_TRUE(window_->Create());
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
    std::string oldSpool_;
    bool hadSpool_ = false;
    std::unique_ptr<ui::MainWindow> window_;
};

// Answers the file dialogs in place of the operator while it lives.
class FileAnswer {
public:
    explicit FileAnswer(std::optional<std::string> path)
        : FileAnswer(path ? std::vector<std::string>{*path} : std::vector<std::string>{}) {}
    explicit FileAnswer(std::vector<std::string> paths) {
        previous_ = platform::ui::SetFileDialogHandler(
            [this, paths](const platform::ui::FileDialogRequest& request) {
                requests_.push_back(request);
                return paths;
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

inline int CountBoxes(const BoxRecorder& boxes, const std::string& text) {
    int count = 0;
    for (const auto& request : boxes.Requests())
        count += request.Text == text ? 1 : 0;
    return count;
}

inline constexpr char kNoPortText[] =
    "No communication port is found.\r\n\r\nCheck connection to engraver.";
