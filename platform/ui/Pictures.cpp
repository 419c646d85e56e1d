#include "platform/ui/Pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace platform::ui {

namespace {

QString PicturePath(int id) { return QStringLiteral(":/velmora/pictures/%1.svg").arg(id); }

} // namespace

bool HasPicture(int id) { return QFile::exists(PicturePath(id)); }

QSize PictureSize(int id) {
    QSvgRenderer renderer(PicturePath(id));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QPixmap LoadPicture(int id, QSize size) {
    QSvgRenderer renderer(PicturePath(id));
    if (!renderer.isValid())
        return {};
    if (size.isEmpty())
        size = renderer.defaultSize();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(LoadPicture(128, QSize(size, size)));
    return icon;
}

} // namespace platform::ui
