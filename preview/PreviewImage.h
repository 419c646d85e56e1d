#pragma once

#include "preview/PreviewScene.h"

#include <string>

namespace preview {

// Writes the whole picture of scene, fitted to width x height pixels, to
// path: a PNG image when the name ends in ".png", an SVG drawing when it ends
// in ".svg" (either case). False, with error set, for any other name or when
// the file cannot be written. Needs a QGuiApplication (for the fonts).
bool WritePreviewPicture(const PreviewScene& scene, const std::string& path, int width, int height,
                         std::string& error);

} // namespace preview
