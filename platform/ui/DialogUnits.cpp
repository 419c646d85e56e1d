#include "platform/ui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

#include <cmath>

namespace platform::ui {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    // Half away from zero, as the conversion of dialog coordinates rounds.
    return static_cast<int>(std::llround(static_cast<double>(number) * numerator / denominator));
}

BaseUnits BaseUnitsOf(const QFont& font) {
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QFontMetrics metrics(font);
    int total = metrics.horizontalAdvance(kLetters);
    BaseUnits units;
    units.Cx = (total / 26 + 1) / 2;
    units.Cy = metrics.height();
    return units;
}

int DialogUnitsToPixelsX(int x, const BaseUnits& units) { return MulDiv(x, units.Cx, 4); }
int DialogUnitsToPixelsY(int y, const BaseUnits& units) { return MulDiv(y, units.Cy, 8); }

QRect MapDialogRect(const QRect& du, const BaseUnits& units) {
    int left = DialogUnitsToPixelsX(du.x(), units);
    int top = DialogUnitsToPixelsY(du.y(), units);
    int right = DialogUnitsToPixelsX(du.x() + du.width(), units);
    int bottom = DialogUnitsToPixelsY(du.y() + du.height(), units);
    return QRect(left, top, right - left, bottom - top);
}

QFont DialogFont(const char* templateFace, int pointSize) {
    // Every face the templates name ("MS Sans Serif", "Tahoma") is a narrow
    // proportional sans-serif face. DejaVu Sans Condensed has the same base
    // units at the same point size as the regular face would, and word widths
    // close to those faces', so the template texts fit their controls.
    (void)templateFace;
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

QFont StockDefaultGuiFont() { return DialogFont("MS Shell Dlg", 8); }

QFont FontWithCellHeight(const QFont& font, int cellHeight) {
    QFont result = font;
    int size = cellHeight;
    while (size > 1) {
        result.setPixelSize(size);
        if (QFontMetrics(result).height() <= cellHeight)
            break;
        --size;
    }
    // The size in points that gives those pixels at the reference DPI: on
    // a screen of more dots per inch the font grows as the point-sized
    // dialog fonts, and the controls they are laid out with, do.
    result.setPointSizeF(size * 72.0 / kReferenceDpi);
    return result;
}

QFont SystemFont() {
    QFont font = DialogFont("System", 10);
    font.setBold(true);
    return font;
}

} // namespace platform::ui
