#pragma once

#include <QFont>
#include <QRect>

namespace platform::ui {

// Dialog units: a horizontal unit is a quarter of the dialog font's average
// character width, a vertical unit an eighth of its height. The average width
// is taken over the 52 Latin letters, rounded as the dialog managers that
// the templates were laid out for round it.
struct BaseUnits {
    int Cx = 0; // average character width, pixels
    int Cy = 0; // character height (ascent + descent), pixels
};

BaseUnits BaseUnitsOf(const QFont& font);

// x * cx / 4 and y * cy / 8, rounded to the nearest pixel.
QRect MapDialogRect(const QRect& dialogUnits, const BaseUnits& units);
int DialogUnitsToPixelsX(int x, const BaseUnits& units);
int DialogUnitsToPixelsY(int y, const BaseUnits& units);

// The font a template names, mapped to a face present on every Debian
// desktop: the sans-serif dialog faces become DejaVu Sans Condensed at the
// same point size (fonts-dejavu-core is part of every desktop installation).
QFont DialogFont(const char* templateFace, int pointSize);

// The stock "default GUI font" of the windows (8 point sans-serif), from which
// some windows derive fonts of their own.
QFont StockDefaultGuiFont();

// The dots per inch for which the windows' pixel figures are given.
inline constexpr int kReferenceDpi = 96;

// font sized so that its cell height (ascent + descent) is at most
// cellHeight pixels at the reference DPI: what a font request with a
// positive height gives there. The size is in points, so the font grows
// with the screen's DPI and scale factor as the dialog fonts do.
QFont FontWithCellHeight(const QFont& font, int cellHeight);

// The font of a window's own device context before any font is selected into
// it (the system font): a bold 10-point face.
QFont SystemFont();

// Multiplies and divides with rounding to nearest, as dialog coordinates are
// converted.
int MulDiv(int number, int numerator, int denominator);

} // namespace platform::ui
