/*
 * Turns skin image files into Qt images and window shapes. A file is read into a QImage once, and
 * the caller then cuts control pixmaps from it by skin rectangles or scans a mask image into a
 * region. The functions share no state. ToQRect converts the skin rectangles used for cutting.
 */
#include "skin/widgets/skin_images.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <vector>

namespace orvane::skin {

namespace {

// Screen images are a few hundred kilobytes; anything this large is not a skin image.
constexpr qint64 kMaxPictureBytes = 64 << 20;

}  // namespace

bool LoadPictureFile(const std::filesystem::path& file, QImage& image, QSize* size) {
    // Cleared first, so every early return leaves the caller a null image rather than the previous
    // one.
    image = QImage();
    QFile in(QString::fromStdString(file.string()));
    // The size limit is checked before readAll, so an oversized file is refused without being
    // loaded into memory.
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxPictureBytes) {
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (!image.loadFromData(bytes)) {
        image = QImage();
        return false;
    }
    if (size != nullptr) {
        *size = image.size();
    }
    return true;
}

QPixmap CutSkinImage(const QImage& image, const SkinRect& rect) {
    if (image.isNull() || rect.width() <= 0 || rect.height() <= 0) {
        return {};
    }
    return QPixmap::fromImage(image.copy(ToQRect(rect)));
}

std::optional<QRegion> BuildRegionFromMask(const QImage& mask, QRgb key, QRgb tolerance) {
    if (mask.isNull()) {
        return std::nullopt;
    }
    // Converting to RGB32 lets every scan line be read as QRgb values, whatever format the mask
    // came in.
    const QImage work = mask.convertToFormat(QImage::Format_RGB32);
    const auto high = [](int k, int t) { return std::min(255, k + t); };
    const int lowR = qRed(key), lowG = qGreen(key), lowB = qBlue(key);
    // With the default white key and a tolerance of 16, each upper bound is min(255, 271) = 255,
    // so only pure white lies outside the shape.
    const int highR = high(lowR, qRed(tolerance));
    const int highG = high(lowG, qGreen(tolerance));
    const int highB = high(lowB, qBlue(tolerance));
    const auto outside = [&](QRgb p) {
        return qRed(p) >= lowR && qRed(p) <= highR && qGreen(p) >= lowG && qGreen(p) <= highG &&
               qBlue(p) >= lowB && qBlue(p) <= highB;
    };

    constexpr std::size_t kBlockRects = 2000;
    QRegion region;
    std::vector<QRect> block;
    block.reserve(kBlockRects);
    const auto flush = [&] {
        if (block.empty()) {
            return;
        }
        QRegion part;
        part.setRects(block.data(), static_cast<int>(block.size()));
        region = region.united(part);
        block.clear();
    };
    for (int y = 0; y < work.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        int x = 0;
        while (x < work.width()) {
            // Each pass skips outside pixels, then takes the following run of inside pixels. For a
            // row W W x x x W, where W is outside, this adds the rectangle (2, y, 3, 1).
            while (x < work.width() && outside(row[x])) {
                ++x;
            }
            const int start = x;
            while (x < work.width() && !outside(row[x])) {
                ++x;
            }
            if (x > start) {
                block.emplace_back(start, y, x - start, 1);
                if (block.size() == kBlockRects) {
                    flush();
                }
            }
        }
    }
    // Adds the last partial block. A non-null mask that is entirely outside, or has zero size,
    // gives an empty region, not nullopt.
    flush();
    return region;
}

QColor ToQColor(SkinColor color) {
    return QColor(SkinColorRed(color), SkinColorGreen(color), SkinColorBlue(color));
}

QRect ToQRect(const SkinRect& rect) {
    // Negative widths or heights are clamped to zero, so an inverted skin rectangle becomes an
    // empty QRect instead of one reaching left or up.
    return QRect(rect.left, rect.top, std::max(0, rect.width()), std::max(0, rect.height()));
}

}  // namespace orvane::skin
