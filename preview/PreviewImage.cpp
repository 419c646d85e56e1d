#include "preview/PreviewImage.h"

#include "preview/PathLayerImage.h"
#include "preview/PreviewPainter.h"
#include "preview/SimplifiedPath.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgGenerator>

namespace preview {

namespace {

bool EndsWith(const std::string& text, const char* tail) {
    const QString name = QString::fromStdString(text);
    return name.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

// The view of the whole scene in width x height pixels.
PreviewView FittedView(const PreviewScene& scene, int width, int height) {
    PreviewView view;
    view.SetViewport(width, height);
    view.SetXScale(scene.XScale());
    view.Fit(scene.Bounds());
    return view;
}

// The picture for one view: vector drawings keep detail down to a quarter
// pixel, since they are often zoomed; images one pixel.
void Paint(QPainter& painter, const PreviewScene& scene, int width, int height, double pixels) {
    const PreviewView view = FittedView(scene, width, height);
    SimplifiedPath path(scene.Moves, view.MillimetresPerPixel() * pixels, scene.XScale());
    PaintPreview(painter, scene, path, view);
}

bool Save(const QString& path, const QByteArray& bytes, std::string& error) {
    // Written whole or not at all: an existing picture is replaced atomically.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace

// The image as the View dialog draws it: the path layer on all cores.
void PaintPreviewImage(QImage& image, const PreviewScene& scene) {
    const PreviewView view = FittedView(scene, image.width(), image.height());
    SimplifiedPath path(scene.Moves, view.MillimetresPerPixel(), scene.XScale());
    const std::atomic<bool> never = false;
    PaintPathLayerImage(image, scene, path, view, never);
    QPainter painter(&image);
    PaintOverlay(painter, scene, view);
}

bool WritePreviewPicture(const PreviewScene& scene, const std::string& path, int width, int height,
                         std::string& error) {
    const QString name = QString::fromStdString(path);
    if (width < 16 || height < 16 || width > 16384 || height > 16384) {
        error = "the picture must be between 16 and 16384 pixels wide and high";
        return false;
    }
    QByteArray bytes;
    if (EndsWith(path, ".png")) {
        QImage image(width, height, QImage::Format_RGB32);
        PaintPreviewImage(image, scene);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            error = "cannot make the PNG image";
            return false;
        }
    } else if (EndsWith(path, ".svg")) {
        QBuffer buffer(&bytes);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(QStringLiteral("Velmora tool path"));
        QPainter painter(&svg);
        Paint(painter, scene, width, height, 0.25);
        painter.end();
    } else {
        error = path + ": the picture's name must end in .png or .svg";
        return false;
    }
    return Save(name, bytes, error);
}

} // namespace preview
