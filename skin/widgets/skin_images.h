#pragma once
// Screen images of a skin: loading, cutting control images and the window shape from the mask.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <filesystem>
#include <optional>

#include "skin/skin_fields.h"

namespace orvane::skin {

// Loads any image format Qt reads (bitmap, PNG, JPEG, GIF) into `image` and reports its size.
// False, with `image` null, when the file cannot be read or decoded.
bool LoadPictureFile(const std::filesystem::path& file, QImage& image, QSize* size = nullptr);

// The pixels of the image under the rectangle, one to one; null when the image is null.
QPixmap CutSkinImage(const QImage& image, const SkinRect& rect);

// The window shape: every pixel whose three channels are not all within
// [key, key + tolerance] (each bound capped at 255) lies inside. The shape is built from
// one-pixel-high runs, united in blocks of 2000 rectangles. Nothing for a null mask.
std::optional<QRegion> BuildRegionFromMask(const QImage& mask, QRgb key = qRgb(255, 255, 255),
                                           QRgb tolerance = qRgb(16, 16, 16));

// A colour reference (0x00BBGGRR) as a Qt colour.
QColor ToQColor(SkinColor color);

QRect ToQRect(const SkinRect& rect);

}  // namespace orvane::skin
