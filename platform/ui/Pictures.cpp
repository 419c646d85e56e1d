/*
 * Renders numbered SVG resources into pixmaps, at their own size or a requested one. Each call
 * parses the SVG again; the application icon alone is kept, in a named child object of the
 * application that later calls find and reuse.
 */
#include "platform/ui/Pictures.h"

#include <QCoreApplication>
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
    // A new pixmap has undefined contents, so parts that the drawing leaves uncovered would show
    // garbage without this.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

namespace {

// Keeps the rendered application icon for as long as the application lives.
class IconHolder : public QObject {
public:
    QIcon Icon;
};

constexpr char kIconHolderName[] = "velmoraApplicationIcon";

} // namespace

QIcon ApplicationIcon() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        if (auto* holder = dynamic_cast<IconHolder*>(
                app->findChild<QObject*>(kIconHolderName, Qt::FindDirectChildrenOnly)))
            return holder->Icon;
    QIcon icon;
    // Each size is rendered from the SVG itself, so the icon need not scale one bitmap for the
    // others.
    for (int size : {16, 32, 48})
        icon.addPixmap(LoadPicture(128, QSize(size, size)));
    if (app) {
        auto* holder = new IconHolder;
        holder->setObjectName(kIconHolderName);
        holder->Icon = icon;
        // The application now owns the holder and deletes it at its own end; an application object
        // made later renders a new icon.
        holder->setParent(app);
    }
    return icon;
}

} // namespace platform::ui
