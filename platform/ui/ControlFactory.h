#pragma once

#include "platform/ui/DialogTemplate.h"

#include <QRect>
#include <QWidget>

#include <string>

namespace platform::ui {

// Makes the widget for one template entry at its pixel rectangle, with its
// text, picture, focus policy and initial visibility and enabled state.
QWidget* MakeControl(const ControlTemplate& entry, const QRect& pixels, QWidget* parent);

// Window text of a button-like control, kept as set; multi-line buttons show
// it wrapped to their width.
void SetButtonText(QWidget* button, const std::string& text);
std::string ButtonText(const QWidget* button);

} // namespace platform::ui
