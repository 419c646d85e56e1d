/*
 * Cuts a strip picture into equal cells once, at load, and afterwards hands out the stored pixmaps
 * by index. A picture that fails to load or a width of zero or less gives an empty list, whose
 * images are null pixmaps, greyed or not.
 */
#include "platform/ui/ImageList.h"

#include "platform/ui/Pictures.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QStyle>
#include <QStyleOption>

namespace platform::ui {

ImageList ImageList::FromBitmap(int bitmapId, int imageWidth) {
    ImageList list;
    QPixmap strip = LoadPicture(bitmapId);
    if (strip.isNull() || imageWidth <= 0)
        return list;
    // The loop below reads and clears whole 32-bit pixels, which needs this format; its mask
    // ignores alpha and matches exact white alone.
    QImage image = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    // White is the transparent colour of the list images.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                line[x] = 0;
    }
    list.size_ = QSize(imageWidth, image.height());
    // Takes whole cells only: a strip 50 wide cut at 16 gives images at 0, 16 and 32, and the last
    // 2 columns are dropped.
    for (int x = 0; x + imageWidth <= image.width(); x += imageWidth)
        list.images_.push_back(QPixmap::fromImage(image.copy(x, 0, imageWidth, image.height())));
    return list;
}

QPixmap ImageList::Image(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return images_[static_cast<std::size_t>(index)];
}

QPixmap ImageList::DisabledImage(int index) const {
    QPixmap normal = Image(index);
    if (normal.isNull())
        return normal;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
}

} // namespace platform::ui
