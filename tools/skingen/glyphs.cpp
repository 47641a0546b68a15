/*
 * Draws small named icons into any box. Each glyph is written as painter calls on a 24 x 24 grid.
 * OnGrid maps that grid onto the largest square centred in the box, sets a round-capped pen in the
 * given colour and no brush, runs the drawing and restores the painter. Glyphs() holds the named
 * table, while "call" and "hangup" go to DrawHandset instead. IsKnownGlyph accepts exactly the
 * names that DrawGlyph draws.
 */
#include "tools/skingen/glyphs.h"

#include <QPainterPath>
#include <QtMath>
#include <functional>
#include <map>

namespace orvane::skingen {
namespace {

// Glyphs are designed on a 24 x 24 grid.
void OnGrid(QPainter& p, const QRectF& box, const std::function<void(QPainter&)>& draw,
            const QColor& color, qreal stroke = 2.0) {
    // Save and restore keep the scale and the pen and brush changes that glyphs make from reaching
    // the caller's painter.
    p.save();
    const qreal side = std::min(box.width(), box.height());
    // Example: a 40 x 30 box gives side 30, an origin 5 pixels in from the left and a scale of
    // 1.25. The default stroke of 2 grid units is scaled with the rest, so it becomes 2.5 pixels.
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p);
    p.restore();
}

// Walks 16 steps of pi/8 radians around (12, 12), alternating radius 10 for tooth tops and 7.6 for
// gaps. Each step draws a chord at its own radius, and the move to the next step's start forms the
// radial tooth edge. The centre hole has radius 3.2, and the 1.8 pen replaces OnGrid's default.
void Gear(QPainter& p, const QColor& c) {
    QPainterPath teeth;
    constexpr int kTeeth = 8;
    for (int i = 0; i < kTeeth * 2; ++i) {
        // For i 0, a0 is -pi/16 and a1 is pi/16, so the first tooth is centred on the positive x
        // axis.
        const qreal a0 = (i - 0.5) * M_PI / kTeeth;
        const qreal a1 = (i + 0.5) * M_PI / kTeeth;
        const qreal r = i % 2 == 0 ? 10.0 : 7.6;
        const QPointF from(12 + r * std::cos(a0), 12 + r * std::sin(a0));
        const QPointF to(12 + r * std::cos(a1), 12 + r * std::sin(a1));
        if (i == 0) {
            teeth.moveTo(from);
        } else {
            teeth.lineTo(from);
        }
        teeth.lineTo(to);
    }
    teeth.closeSubpath();
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(teeth);
    p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

// A function-local static, built on the first call and shared by every later call.
const std::map<QString, std::function<void(QPainter&, const QColor&)>>& Glyphs() {
    static const std::map<QString, std::function<void(QPainter&, const QColor&)>> glyphs = {
        {"settings", Gear},
        {"user",
         [](QPainter& p, const QColor&) {
             // Lambdas that set no brush draw only outlines with OnGrid's pen; the colour argument
             // is used only by those that fill.
             p.drawEllipse(QPointF(12, 8.5), 4, 4);
             QPainterPath body;
             body.moveTo(4.5, 20.5);
             body.cubicTo(5.5, 14.5, 18.5, 14.5, 19.5, 20.5);
             p.drawPath(body);
         }},
        {"history",
         [](QPainter& p, const QColor&) {
             // Qt arc angles are in sixteenths of a degree, with positive meaning
             // counter-clockwise. The arc starts at 200 degrees and sweeps 310 degrees clockwise,
             // leaving a 50-degree gap at the lower left.
             p.drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -310 * 16);
             p.drawLine(QPointF(12, 7.5), QPointF(12, 12));
             p.drawLine(QPointF(12, 12), QPointF(15, 14));
             p.drawLine(QPointF(3.2, 7.0), QPointF(4.0, 11.2));
             p.drawLine(QPointF(4.0, 11.2), QPointF(8.0, 10.0));
         }},
        {"backspace",
         [](QPainter& p, const QColor&) {
             QPainterPath shape;
             shape.moveTo(8.5, 5.5);
             shape.lineTo(20.5, 5.5);
             shape.lineTo(20.5, 18.5);
             shape.lineTo(8.5, 18.5);
             shape.lineTo(2.5, 12);
             shape.closeSubpath();
             p.drawPath(shape);
             p.drawLine(QPointF(11.5, 9), QPointF(17, 15));
             p.drawLine(QPointF(17, 9), QPointF(11.5, 15));
         }},
        {"book",
         [](QPainter& p, const QColor&) {
             p.drawRoundedRect(QRectF(5, 3, 14, 18), 2.5, 2.5);
             p.drawEllipse(QPointF(12, 10), 2.6, 2.6);
             QPainterPath body;
             body.moveTo(8, 17);
             body.cubicTo(8.8, 13.8, 15.2, 13.8, 16, 17);
             p.drawPath(body);
             p.drawLine(QPointF(3.5, 7), QPointF(6, 7));
             p.drawLine(QPointF(3.5, 12), QPointF(6, 12));
             p.drawLine(QPointF(3.5, 17), QPointF(6, 17));
         }},
        {"log",
         [](QPainter& p, const QColor& c) {
             for (int i = 0; i < 3; ++i) {
                 // Three rows 5.5 grid units apart, at y 6.5, 12 and 17.5. Each has a filled dot,
                 // and the brush is cleared again before the line.
                 const qreal y = 6.5 + i * 5.5;
                 p.setBrush(c);
                 p.drawEllipse(QPointF(5, y), 0.9, 0.9);
                 p.setBrush(Qt::NoBrush);
                 p.drawLine(QPointF(9, y), QPointF(20, y));
             }
         }},
        {"message",
         [](QPainter& p, const QColor&) {
             QPainterPath bubble;
             bubble.addRoundedRect(QRectF(3, 4, 18, 13), 3.5, 3.5);
             p.drawPath(bubble);
             p.drawLine(QPointF(8, 17), QPointF(6.5, 21));
             p.drawLine(QPointF(6.5, 21), QPointF(12, 17));
             p.drawLine(QPointF(7.5, 9), QPointF(16.5, 9));
             p.drawLine(QPointF(7.5, 12.5), QPointF(13.5, 12.5));
         }},
        {"ringtone",
         [](QPainter& p, const QColor& c) {
             p.drawLine(QPointF(10, 17.5), QPointF(10, 4.5));
             p.drawLine(QPointF(10, 4.5), QPointF(19, 3));
             p.drawLine(QPointF(19, 3), QPointF(19, 15.5));
             // The brush fills the two note heads. OnGrid's restore removes it afterwards.
             p.setBrush(c);
             p.drawEllipse(QPointF(7.5, 17.8), 2.6, 2.2);
             p.drawEllipse(QPointF(16.5, 15.8), 2.6, 2.2);
         }},
        {"mic",
         [](QPainter& p, const QColor&) {
             p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
             // Starts at 180 degrees (left) and sweeps 180 degrees counter-clockwise, through the
             // bottom of the circle.
             p.drawArc(QRectF(5.5, 6, 13, 11), 180 * 16, 180 * 16);
             p.drawLine(QPointF(12, 17), QPointF(12, 20.5));
             p.drawLine(QPointF(8.5, 20.5), QPointF(15.5, 20.5));
         }},
        {"speaker",
         [](QPainter& p, const QColor&) {
             QPainterPath cone;
             cone.moveTo(3.5, 9.5);
             cone.lineTo(7.5, 9.5);
             cone.lineTo(12.5, 5);
             cone.lineTo(12.5, 19);
             cone.lineTo(7.5, 14.5);
             cone.lineTo(3.5, 14.5);
             cone.closeSubpath();
             p.drawPath(cone);
             // Two arcs from 60 to -60 degrees on the right of the cone, drawn as sound waves of
             // two sizes.
             p.drawArc(QRectF(11, 8, 6, 8), 60 * 16, -120 * 16);
             p.drawArc(QRectF(11, 4.5, 10, 15), 60 * 16, -120 * 16);
         }},
        {"close",
         [](QPainter& p, const QColor&) {
             p.drawLine(QPointF(7, 7), QPointF(17, 17));
             p.drawLine(QPointF(17, 7), QPointF(7, 17));
         }},
        {"mail",
         [](QPainter& p, const QColor&) {
             p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
             p.drawLine(QPointF(3.8, 6.8), QPointF(12, 13));
             p.drawLine(QPointF(12, 13), QPointF(20.2, 6.8));
         }},
        {"min", [](QPainter& p, const QColor&) { p.drawLine(QPointF(7, 12), QPointF(17, 12)); }},
        {"menu",
         [](QPainter& p, const QColor&) {
             for (qreal y : {7.0, 12.0, 17.0}) {
                 p.drawLine(QPointF(6, y), QPointF(18, y));
             }
         }},
        {"person",
         [](QPainter& p, const QColor& c) {
             // Filled with no outline, unlike the other glyphs, so OnGrid's 2-unit stroke does not
             // enlarge the shape.
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QPointF(12, 9), 4.4, 4.4);
             QPainterPath body;
             body.moveTo(3.5, 22);
             body.cubicTo(4.5, 14, 19.5, 14, 20.5, 22);
             body.closeSubpath();
             p.drawPath(body);
         }},
    };
    return glyphs;
}

}  // namespace

// With hang_up, the shape is rotated 135 degrees about the grid centre (12, 12). The handset is
// filled with the pen off, so OnGrid's stroke has no effect on it.
void DrawHandset(QPainter& painter, const QRectF& box, const QColor& color, bool hang_up) {
    OnGrid(
        painter, box,
        [&](QPainter& p) {
            if (hang_up) {
                p.translate(12, 12);
                p.rotate(135);
                p.translate(-12, -12);
            }
            QPainterPath h;
            // Earpiece at the top left, mouthpiece at the bottom right, joined by a curve.
            h.moveTo(5.0, 3.5);
            h.cubicTo(3.0, 4.5, 2.8, 8.5, 5.5, 12.5);
            h.cubicTo(8.0, 16.5, 11.5, 20.0, 15.5, 21.0);
            h.cubicTo(18.0, 21.6, 20.0, 20.0, 20.5, 18.5);
            h.lineTo(17.0, 15.0);
            h.lineTo(14.5, 16.2);
            h.cubicTo(11.5, 14.8, 9.2, 12.5, 7.8, 9.5);
            h.lineTo(9.0, 7.0);
            h.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(h);
        },
        color);
}

// Matches DrawGlyph's two separate handset names plus every key of the table.
bool IsKnownGlyph(const QString& name) {
    return name == "call" || name == "hangup" || Glyphs().count(name) != 0;
}

// Returns false and paints nothing for a name it does not know; otherwise it draws the glyph and
// returns true.
bool DrawGlyph(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
    if (name == "call" || name == "hangup") {
        DrawHandset(painter, box, color, name == "hangup");
        return true;
    }
    const auto& glyphs = Glyphs();
    const auto it = glyphs.find(name);
    if (it == glyphs.end()) {
        return false;
    }
    OnGrid(
        painter, box, [&](QPainter& p) { it->second(p, color); }, color);
    return true;
}

}  // namespace orvane::skingen
