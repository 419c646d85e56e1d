// The feed rate part of the job settings panel that the window needs to open:
// the material list, the slider's range and the speed indicator.

#include "ui/main/MainWindow.h"

#include "platform/LeadingNumber.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/StaticControl.h"
#include "ui/main/MainWindowIds.h"

#include <QComboBox>
#include <QPainter>
#include <QSlider>

#include <cstdio>

namespace ui {

namespace {

struct Material {
    const char* Text;
    int FeedRate; // mm/s
};

constexpr Material kMaterials[] = {
    {"Metal", 2}, {"Wax", 16}, {"Wood", 8}, {"Acryl", 6}, {"Diamond Drag", 24},
};

constexpr int kSliderMinimum = 1;
constexpr int kSliderMaximum = 32;
constexpr int kSliderTicks = 4;

std::string FeedText(int rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%dmm/s", rate);
    return text;
}

} // namespace

void MainWindow::SetUpFeedRatePanel() {
    if (auto* materials = ControlAs<QComboBox>(id::kMaterialList)) {
        for (const Material& material : kMaterials)
            materials->addItem(QString::fromUtf8(material.Text), material.FeedRate);
        materials->setCurrentIndex(0);
    }
    if (auto* slider = ControlAs<QSlider>(id::kFeedSlider)) {
        slider->setRange(kSliderMinimum, kSliderMaximum);
        slider->setTickInterval(kSliderTicks);
    }
    if (auto* frame = ControlAs<platform::ui::StaticControl>(id::kSpeedIndicator))
        frame->SetOverlay(
            [this](QPainter& painter, const QRect& rect) { PaintSpeedIndicator(painter, rect); });
    OnMaterialChosen();
}

void MainWindow::OnMaterialChosen() {
    ReadControls();
    auto* materials = ControlAs<QComboBox>(id::kMaterialList);
    if (materials && materials->currentIndex() >= 0) {
        int rate = materials->currentData().toInt();
        if (auto* slider = ControlAs<QSlider>(id::kFeedSlider))
            slider->setValue(rate);
        FeedRateText = FeedText(rate);
    }
    WriteControls();
}

void MainWindow::OnFeedTextChanged() {
    // The indicator follows the text at each change.
    if (QWidget* indicator = Control(id::kSpeedIndicator))
        indicator->update();
}

void MainWindow::PaintSpeedIndicator(QPainter& painter, const QRect& rect) const {
    int v = platform::LeadingInt(ItemText(id::kFeedRate));
    QColor fill;
    const char* label;
    if (v <= 2) {
        fill = QColor(255, 255, 0);
        label = "Steady";
    } else if (v <= 6) {
        fill = QColor(0, 255, 0);
        label = "Normal";
    } else if (v <= 10) {
        fill = QColor(255, 128, 0);
        label = "Fast";
    } else {
        fill = QColor(255, 0, 0);
        label = "Very Fast";
    }
    painter.fillRect(rect, fill);
    painter.setFont(platform::ui::SystemFont());
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(label));
}

} // namespace ui
