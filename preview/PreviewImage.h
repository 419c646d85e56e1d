#pragma once

#include "preview/PreviewScene.h"

#include <string>

class QImage;

namespace preview {

// Paints the whole picture of scene, fitted to the image, into image, as
// WritePreviewPicture does for a PNG: the path layer on all cores, then the
// overlay. Needs a QGuiApplication.
void PaintPreviewImage(QImage& image, const PreviewScene& scene);

// Writes the whole picture of scene, fitted to width x height pixels, to
// path: a PNG image when the name ends in ".png", an SVG drawing when it ends
// in ".svg" (either case). False, with error set, for any other name or when
// the file cannot be written. Needs a QGuiApplication (for the fonts).
bool WritePreviewPicture(const PreviewScene& scene, const std::string& path, int width, int height,
                         std::string& error);

} // namespace preview
