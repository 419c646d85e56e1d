#pragma once

#include <QPixmap>
#include <QSize>

#include <vector>

namespace platform::ui {

// A row of equally sized images cut from one bitmap resource, as the list
// controls draw them. White pixels of the bitmap become transparent.
class ImageList {
public:
    ImageList() = default;
    // Cuts bitmap bitmapId into images imageWidth pixels wide (and as high as
    // the bitmap). Empty when the bitmap does not exist.
    static ImageList FromBitmap(int bitmapId, int imageWidth);

    int Count() const { return static_cast<int>(images_.size()); }
    QSize ImageSize() const { return size_; }
    // Image index, or a null pixmap when index is out of range (-1 included).
    QPixmap Image(int index) const;
    // The image drawn greyed, as for a disabled item.
    QPixmap DisabledImage(int index) const;

private:
    QSize size_;
    std::vector<QPixmap> images_;
};

} // namespace platform::ui
