#pragma once

#include <QFont>
#include <QString>

#include <string>

namespace platform::ui {

// Window texts are UTF-8 std::string with CR LF line breaks, as the rest of
// Velmora keeps them; Qt shows plain line breaks.
QString DisplayText(const std::string& text);
// Text of a multi-line edit back as a window text: every line break as CR LF.
std::string WindowTextFromEdit(const QString& text);
QString ToQString(const std::string& text);
std::string ToStdString(const QString& text);

// Breaks text into lines at blanks so that each line fits width pixels in
// font (words longer than the width stay whole); existing line breaks stay.
QString WrapToWidth(const QString& text, const QFont& font, int width);

} // namespace platform::ui
