#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace platform::ui {

// The application's pictures (icons and bitmaps by resource number), drawn
// as SVG in resources/pictures and rendered at the size asked for.

// True when the resources hold a picture with that number.
bool HasPicture(int id);
// The picture's own size in pixels (icons 32 x 32; bitmaps as drawn).
QSize PictureSize(int id);
// The picture rendered at size (its own size when size is empty); a null
// pixmap for an unknown id.
QPixmap LoadPicture(int id, QSize size = {});
// Icon 128 at the usual icon sizes.
QIcon ApplicationIcon();

} // namespace platform::ui
