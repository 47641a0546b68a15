/*
 * Paints the skin images that belong to no dialog and writes them into one folder: two 16-pixel
 * trackbar thumbs, a notifier background, three 22-pixel header strips and round application icons
 * with and without a badge. It also writes a small loading page whose colours come from the
 * palette. WriteExtras builds each image with a helper and saves it; the helpers share only the
 * palette and the Transparent and Smooth setup functions.
 */
#include "tools/skingen/extras.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "tools/skingen/dialog_art.h"
#include "tools/skingen/glyphs.h"

namespace orvane::skingen {
namespace {

// Premultiplied ARGB cleared to transparent, so the pixels outside the painted circle of an icon
// stay see-through.
QImage Transparent(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Smooth(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
}

// Thumbs sit on the trackbar's own background, so they are opaque images painted over it.
QImage Thumb(const Palette& c, bool active) {
    // The 4-pixel line at y 8 stands in for the track behind the thumb. The thumb is a 12-pixel
    // circle, filled with accent when active and white otherwise.
    QImage image(16, 16, QImage::Format_RGB32);
    QPainter p(&image);
    Smooth(p);
    // The track behind the thumb, as the generator paints it on the window.
    p.fillRect(image.rect(), c["window"]);
    p.setPen(QPen(c["track"], 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(0, 8), QPointF(16, 8));
    p.setPen(QPen(active ? c["accentHover"] : c["accent"], 2));
    p.setBrush(active ? c["accent"] : QColor(Qt::white));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return image;
}

QImage AppIcon(const Palette& c, int size, const QString& badge) {
    // For size 64, the circle spans 2.56 to 61.44 (4% inset), and the handset is inset another 22%
    // of size on every side.
    QImage image = Transparent(size, size);
    QPainter p(&image);
    Smooth(p);
    const QRectF r(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, c["accent"]);
    g.setColorAt(1, c["green"]);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
    DrawHandset(p, r.adjusted(size * 0.22, size * 0.22, -size * 0.22, -size * 0.22), Qt::white,
                false);
    if (!badge.isEmpty()) {
        // The badge is a circle of 48% of size in the top-right corner. Its white outline is
        // size/32 wide (2 pixels at 64), and its glyph is inset a further 8% of size.
        const QRectF b(size * 0.52, size * 0.0, size * 0.48, size * 0.48);
        p.setBrush(c["red"]);
        p.setPen(QPen(Qt::white, size / 32.0));
        p.drawEllipse(b);
        DrawGlyph(p, badge, b.adjusted(size * 0.08, size * 0.08, -size * 0.08, -size * 0.08),
                  Qt::white);
    }
    return image;
}

// Notifier pop-up (resource 141): the caption is drawn from (10, 40) to (w - 10, h - 25).
QImage Notifier(const Palette& c) {
    constexpr int kW = 260;
    constexpr int kH = 130;
    QImage image(kW, kH, QImage::Format_RGB32);
    QPainter p(&image);
    Smooth(p);
    // Captions are drawn in black and blue on this bitmap, so it is light.
    QLinearGradient g(0, 0, 0, kH);
    g.setColorAt(0, QColor(0xF7, 0xF9, 0xFC));
    g.setColorAt(1, QColor(0xE9, 0xEE, 0xF5));
    p.fillRect(image.rect(), g);
    // A 30-pixel band in window colour with a 2-pixel accent line under it. The 20-pixel icon
    // drawn at y 5 below is centred in that band.
    p.fillRect(QRect(0, 0, kW, 30), c["window"]);
    p.fillRect(QRect(0, 30, kW, 2), c["accent"]);
    const QImage icon = AppIcon(c, 20, {});
    p.drawImage(8, 5, icon);
    p.setPen(c["text"]);
    p.setFont(SkinFont(13, true));
    p.drawText(QRect(34, 0, kW - 40, 30), Qt::AlignVCenter | Qt::AlignLeft, "Orvane");
    p.setPen(QPen(QColor(0xC5, 0xCD, 0xDA), 1));
    // The 0.5 offsets put the one-pixel frame exactly on the outermost pixel rows and columns.
    p.drawRect(QRectF(0.5, 0.5, kW - 1, kH - 1));
    return image;
}

// Always 22 pixels high, with a gradient and a bottom line at y 21. kind 230 adds a dark line at x
// 0 and a faint light line at x 1, kind 231 adds a faint line at x 0, and any other kind adds
// nothing.
QImage HeaderPiece(const Palette& c, int width, int kind) {
    QImage image(width, 22, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 22);
    g.setColorAt(0, c["keyHover"]);
    g.setColorAt(1, c["key"]);
    p.fillRect(image.rect(), g);
    p.setPen(c["cardBorder"]);
    p.drawLine(0, 21, width, 21);
    if (kind == 230) {
        // The right edge: a thin separator.
        p.setPen(c["border"]);
        p.drawLine(0, 3, 0, 18);
        p.setPen(QColor(255, 255, 255, 20));
        p.drawLine(1, 3, 1, 18);
    } else if (kind == 231) {
        p.setPen(QColor(255, 255, 255, 16));
        p.drawLine(0, 0, 0, 21);
    }
    return image;
}

bool Save(const QImage& image, const std::filesystem::path& file, const char* format) {
    return image.save(QString::fromStdString(file.string()), format);
}

bool WriteText(const std::filesystem::path& file, const QByteArray& text) {
    QFile out(QString::fromStdString(file.string()));
    // Succeeds only when the file opens and every byte of text is written.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
}

}  // namespace

bool WriteExtras(const std::filesystem::path& folder, const Palette& c) {
    // Each Save runs before "&& ok", so one failure does not skip the later files; ok ends false
    // if any write failed.
    bool ok = Save(Thumb(c, false), folder / "thumb.png", "PNG");
    ok = Save(Thumb(c, true), folder / "thumb_active.png", "PNG") && ok;
    ok = Save(Notifier(c), folder / "notifier.png", "PNG") && ok;
    ok = Save(HeaderPiece(c, 2, 230), folder / "header_230.png", "PNG") && ok;
    ok = Save(HeaderPiece(c, 2, 231), folder / "header_231.png", "PNG") && ok;
    ok = Save(HeaderPiece(c, 1, 232), folder / "header_232.png", "PNG") && ok;
    ok = Save(AppIcon(c, 64, {}), folder / "appicon.png", "PNG") && ok;
    // The format argument, not the file extension, decides how each image is encoded; here the
    // 32-pixel icon is written as ICO.
    ok = Save(AppIcon(c, 32, {}), folder / "appicon.ico", "ICO") && ok;
    ok = Save(AppIcon(c, 64, "message"), folder / "message.png", "PNG") && ok;
    ok = Save(AppIcon(c, 64, "mail"), folder / "mail.png", "PNG") && ok;
    // Palette colours are inserted as "#rrggbb" strings from QColor::name.
    const QByteArray loading =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Loading</title>\n"
        "<style>body{margin:0;height:100vh;display:flex;align-items:center;justify-content:"
        "center;background:" +
        c["window"].name().toLatin1() + ";color:" + c["muted"].name().toLatin1() +
        ";font:15px 'DejaVu "
        "Sans',sans-serif}</style></head>\n<body>Loading&hellip;</body></html>\n";
    ok = WriteText(folder / "loading.html", loading) && ok;
    return ok;
}

}  // namespace orvane::skingen
