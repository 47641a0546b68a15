#pragma once
// Line-art icons of the default skin, drawn anti-aliased into a square.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace orvane::skingen {

// Draws the named glyph ("call", "settings", "mic", ...) centred in `box`. Unknown names draw
// nothing and return false.
bool DrawGlyph(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);

bool IsKnownGlyph(const QString& name);

// A telephone handset; `hang_up` turns it down.
void DrawHandset(QPainter& painter, const QRectF& box, const QColor& color, bool hang_up);

}  // namespace orvane::skingen
