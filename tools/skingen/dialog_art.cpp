/*
 * Paints a dialog's four screen faces and its window mask from two inputs: a definition file that
 * lists named buttons with rectangles, and an art file of background commands. ReadArt turns the
 * art file into a canvas size, a corner radius and an ordered list of panel commands. PaintFace
 * draws the background from those commands, then draws every button in one face, choosing the look
 * from the part of the button name before the first underscore. PaintMask draws the rounded window
 * outline in black on white. PaintDialog paints nothing unless both files load and the size is
 * positive, and it collects button names that match no look.
 */
#include "tools/skingen/dialog_art.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <vector>

#include "skin/skin_definition.h"
#include "tools/skingen/glyphs.h"

namespace orvane::skingen {
namespace {

using skin::SkinButtonEntry;

// One parsed art line: the first word is the verb, the unbroken run of integers after it fills
// numbers, and every word from the first non-integer on is joined back with single spaces into
// text. For example, "title 40 60 Call settings" gives verb "title", numbers {40, 60} and text
// "Call settings".
struct ArtCommand {
    QString verb;
    std::vector<int> numbers;
    QString text;
};

// Width and height come only from a "size" line and radius only from a "window" line; every other
// line is kept in file order, and Background draws them in that order, so a later panel paints
// over an earlier one. Without a valid "size" line the size stays 0, and PaintDialog treats that
// as a failure.
struct Art {
    int width = 0;
    int height = 0;
    int radius = 16;
    std::vector<ArtCommand> panels;
};

// Art files: one command per line, "#" starts a comment; numbers, then free text.
Art ReadArt(const std::filesystem::path& file) {
    Art art;
    QFile in(QString::fromStdString(file.string()));
    // An unreadable file returns the default Art with zero size, which PaintDialog rejects.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return art;
    }
    QTextStream stream(&in);
    while (!stream.atEnd()) {
        // Everything from the first '#' on is cut before trimming, so a line holding only a
        // comment becomes empty and is skipped. As a result, text can never contain '#'.
        const QString line = stream.readLine().section('#', 0, 0).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        // Runs of spaces count as one separator. The list always has at least one word, because
        // the trimmed line is not empty.
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        ArtCommand command{words[0], {}, {}};
        // After the loop, i is the index of the first word that is not an integer, so any later
        // numbers become text. For example, "card 1 2 x 3" gives numbers {1, 2} and text "x 3".
        int i = 1;
        bool ok = true;
        for (; i < words.size(); ++i) {
            const int n = words[i].toInt(&ok);
            if (!ok) {
                break;
            }
            command.numbers.push_back(n);
        }
        command.text = words.mid(i).join(' ');
        // "size" and "window" are used only with exactly two and one numbers; a "size" line with
        // three numbers is stored as a panel, which Background ignores. A later valid line
        // overrides an earlier one.
        if (command.verb == "size" && command.numbers.size() == 2) {
            art.width = command.numbers[0];
            art.height = command.numbers[1];
        } else if (command.verb == "window" && command.numbers.size() == 1) {
            art.radius = command.numbers[0];
        } else {
            art.panels.push_back(command);
        }
    }
    return art;
}

// Reads the first four numbers as x, y, width and height. With fewer than four it returns a null
// rectangle, so the caller never reads past the vector.
QRectF RectOf(const ArtCommand& c) {
    return c.numbers.size() >= 4 ? QRectF(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3])
                                 : QRectF();
}

// Insetting by half a pixel on every side puts the one-pixel border on pixel centres, so with
// antialiasing it stays sharp and inside r.
void Panel(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& border) {
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void Logo(QPainter& p, const QRectF& r, const Palette& c, bool lit) {
    const QRectF badge(r.left(), r.top() + (r.height() - 26) / 2, 26, 26);
    QLinearGradient g(badge.topLeft(), badge.bottomRight());
    g.setColorAt(0, lit ? c["accentHover"] : c["accent"]);
    g.setColorAt(1, c["green"]);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(badge);
    DrawHandset(p, badge.adjusted(6, 6, -6, -6), Qt::white, false);
    p.setPen(c["text"]);
    p.setFont(SkinFont(17, true));
    p.drawText(QRectF(badge.right() + 9, r.top(), r.width() - 35, r.height()),
               Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Orvane"));
}

// Fills the whole canvas with the border colour first, so the corners outside the rounded window
// keep that colour; PaintMask marks those corners as outside the window. The window gradient
// blends the top colour into the window colour over the first 35% of the height, then the panel
// commands follow.
void Background(QPainter& p, const Art& art, const Palette& c) {
    const QRectF whole(0, 0, art.width, art.height);
    p.fillRect(whole, c["border"]);
    QLinearGradient g(0, 0, 0, art.height);
    g.setColorAt(0, c["windowTop"]);
    g.setColorAt(0.35, c["window"]);
    g.setColorAt(1, c["window"]);
    p.setPen(QPen(c["border"], 1.2));
    p.setBrush(g);
    p.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), art.radius, art.radius);
    // A faint highlight along the top edge gives the window some depth.
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    // The highlight runs from radius to width minus radius, so it stops where the corners start to
    // curve.
    p.drawLine(QPointF(art.radius, 1.5), QPointF(art.width - art.radius, 1.5));

    // Unknown verbs are skipped, and so are divider, title and avatar lines without enough
    // numbers. card, sidebar, field, track and logo go through RectOf, so with too few numbers
    // they get a null rectangle instead.
    for (const ArtCommand& cmd : art.panels) {
        const QRectF r = RectOf(cmd);
        if (cmd.verb == "card") {
            Panel(p, r, 14, c["card"], c["cardBorder"]);
        } else if (cmd.verb == "sidebar") {
            Panel(p, r, 14, c["windowTop"], c["cardBorder"]);
        } else if (cmd.verb == "field") {
            Panel(p, r, 10, c["field"], c["fieldBorder"]);
        } else if (cmd.verb == "track") {
            // The 4-pixel round-capped line runs through the vertical centre, 6 pixels in from
            // each end, so the round caps stay inside the rectangle.
            const qreal y = r.center().y();
            p.setPen(QPen(c["track"], 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(r.left() + 6, y), QPointF(r.right() - 6, y));
        } else if (cmd.verb == "divider" && cmd.numbers.size() >= 3) {
            p.setPen(QPen(c["border"], 1));
            // Divider numbers are x, y and length. Adding 0.5 to y puts the one-pixel line on a
            // pixel row instead of spreading it over two.
            p.drawLine(QPointF(cmd.numbers[0], cmd.numbers[1] + 0.5),
                       QPointF(cmd.numbers[0] + cmd.numbers[2], cmd.numbers[1] + 0.5));
        } else if (cmd.verb == "title" && cmd.numbers.size() >= 2) {
            p.setPen(c["text"]);
            p.setFont(SkinFont(16, true));
            // Title numbers are only x and y. The text box is always 28 pixels high and art.width
            // minus 100 wide, whatever x is.
            p.drawText(QRectF(cmd.numbers[0], cmd.numbers[1], art.width - 100, 28),
                       Qt::AlignVCenter | Qt::AlignLeft, cmd.text);
        } else if (cmd.verb == "logo") {
            Logo(p, r, c, false);
        } else if (cmd.verb == "avatar" && cmd.numbers.size() >= 3) {
            // Avatar numbers are x, y and one diameter, which gives a square box and so a circle.
            const QRectF a(cmd.numbers[0], cmd.numbers[1], cmd.numbers[2], cmd.numbers[2]);
            // Soft rings suggest a ringing call.
            for (int ring = 2; ring >= 1; --ring) {
                p.setPen(Qt::NoPen);
                QColor halo = c["accent"];
                halo.setAlpha(22 * (3 - ring));
                p.setBrush(halo);
                p.drawEllipse(a.adjusted(-5 * ring, -5 * ring, 5 * ring, 5 * ring));
            }
            QLinearGradient g2(a.topLeft(), a.bottomRight());
            g2.setColorAt(0, c["accent"]);
            g2.setColorAt(1, c["accentPressed"]);
            p.setBrush(g2);
            p.drawEllipse(a);
            // The person glyph is inset more at the bottom (16) than at the top (12), which lifts
            // it inside the circle.
            DrawGlyph(p, "person", a.adjusted(14, 12, -14, -16), QColor(255, 255, 255, 230));
        }
    }
}

// The letters under the dial keys.
QString KeyLetters(const QString& key) {
    // Indexed by the digit's value: "2" gives "ABC", "0" gives "+" and "1" gives an empty string.
    // Keys that are not numbers, such as "STAR", and numbers outside 0 to 9 also get an empty
    // string.
    static const QStringList letters = {"+",   "",    "ABC",  "DEF", "GHI",
                                        "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    bool ok = false;
    const int digit = key.toInt(&ok);
    return ok && digit >= 0 && digit <= 9 ? letters[digit] : QString();
}

// Background and text colour for one face of a coloured button.
struct Fill {
    QColor background;
    QColor foreground;
};

// Builds palette keys from base plus a suffix; for example, base "green" with Over reads
// "greenHover". Disabled ignores base entirely, and Normal leaves the switch to use base itself
// with white text.
Fill FillOf(const Palette& c, const QString& base, Face face) {
    switch (face) {
        case Face::Over:
            return {c[base + "Hover"], Qt::white};
        case Face::Down:
            return {c[base + "Pressed"], QColor(255, 255, 255, 220)};
        case Face::Disabled:
            return {c["disabled"], c["disabledText"]};
        case Face::Normal:
            break;
    }
    return {c[base], Qt::white};
}

// Borderless rounded rectangle, used for hover and pressed backgrounds.
void Pill(QPainter& p, const QRectF& r, const QColor& fill, qreal radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// Colours start at the normal key values, and each other face overrides some of them. Down also
// tints the label and the letters with accent colours.
void DialKey(QPainter& p, const QRectF& r, const QString& key, Face face, const Palette& c) {
    const QRectF k = r.adjusted(1, 1, -1, -1);
    QColor fill = c["key"];
    QColor text = c["keyText"];
    QColor sub = c["keySubText"];
    if (face == Face::Over) {
        fill = c["keyHover"];
    } else if (face == Face::Down) {
        fill = c["keyPressed"];
        text = c["accentHover"];
        sub = c["accent"];
    } else if (face == Face::Disabled) {
        fill = c["disabled"];
        text = sub = c["disabledText"];
    }
    QLinearGradient g(k.topLeft(), k.bottomLeft());
    // lighter(108) lightens the top of the gradient by 8%. On Down, lighter(100) leaves the colour
    // unchanged, so a pressed key looks flat.
    g.setColorAt(0, fill.lighter(face == Face::Down ? 100 : 108));
    g.setColorAt(1, fill);
    // Pressed keys get an accent outline; the other faces get a nearly transparent white edge.
    p.setPen(QPen(face == Face::Down ? c["accent"] : QColor(255, 255, 255, 14), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(k, 14, 14);
    const QString letters = KeyLetters(key);
    // STAR and HASH are drawn as symbols, and STAR also gets a larger font. Any other key shows
    // its name as given.
    const QString label = key == "STAR"   ? QStringLiteral("\u2217")
                          : key == "HASH" ? QStringLiteral("#")
                                          : key;
    p.setPen(text);
    p.setFont(SkinFont(key == "STAR" ? 26 : 21, false));
    // When a key has sub-letters, the digit moves up 6 pixels and the letters go in a 14-pixel
    // band starting 6 pixels below the centre, so both fit.
    const qreal shift = letters.isEmpty() ? 0 : -6;
    p.drawText(k.translated(0, shift), Qt::AlignCenter, label);
    if (!letters.isEmpty()) {
        p.setPen(sub);
        QFont f = SkinFont(9, true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        p.setFont(f);
        p.drawText(QRectF(k.left(), k.center().y() + 6, k.width(), 14), Qt::AlignCenter, letters);
    }
}

// Draws a pill whose radius is half the inset height, then centres the icon and the caption as one
// group. Example: b.height 46 and caption advance 50 give icon min(24, 30) = 24, text_w 58 and
// total 82. The icon starts 41 pixels left of centre, and the caption starts 8 pixels after the
// icon.
void ActionButton(QPainter& p, const QRectF& r, const QString& base, const QString& glyph,
                  const QString& caption, Face face, const Palette& c) {
    const Fill f = FillOf(c, base, face);
    const QRectF b = r.adjusted(1, 1, -1, -1);
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, f.background.lighter(110));
    g.setColorAt(1, f.background);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(b, b.height() / 2, b.height() / 2);
    p.setFont(SkinFont(14, true));
    // The font is set before measuring so that horizontalAdvance matches the drawn caption; the
    // extra 8 is the gap after the icon.
    const qreal text_w = caption.isEmpty() ? 0 : p.fontMetrics().horizontalAdvance(caption) + 8;
    // The icon is at most 24 pixels. In buttons shorter than 40 pixels it is the height minus 16,
    // which leaves 8 pixels above and below.
    const qreal icon = std::min<qreal>(24, b.height() - 16);
    const qreal total = (glyph.isEmpty() ? 0 : icon) + text_w;
    qreal x = b.center().x() - total / 2;
    if (!glyph.isEmpty()) {
        DrawGlyph(p, glyph, QRectF(x, b.center().y() - icon / 2, icon, icon), f.foreground);
        x += icon;
    }
    if (!caption.isEmpty()) {
        p.setPen(f.foreground);
        p.drawText(QRectF(x + 8, b.top(), text_w, b.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   caption);
    }
}

// The light variant reuses ActionButton with accent colours and no glyph. The dark variant draws a
// key-coloured, outlined pill with the caption centred.
void TextButton(QPainter& p, const QRectF& r, const QString& caption, bool dark, Face face,
                const Palette& c) {
    if (!dark) {
        ActionButton(p, r, "accent", {}, caption, face, c);
        return;
    }
    const QRectF b = r.adjusted(1, 1, -1, -1);
    QColor fill = face == Face::Over       ? c["keyHover"]
                  : face == Face::Down     ? c["keyPressed"]
                  : face == Face::Disabled ? c["disabled"]
                                           : c["key"];
    p.setPen(QPen(face == Face::Down ? c["accent"] : c["cardBorder"], 1));
    p.setBrush(fill);
    p.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), b.height() / 2, b.height() / 2);
    p.setPen(face == Face::Disabled ? c["disabledText"] : c["text"]);
    p.setFont(SkinFont(13, true));
    p.drawText(b, Qt::AlignCenter, caption);
}

// Only Over and Down get a pill background. Every face draws a 3-pixel dot 14 pixels from the
// left, white on the Down pill and accent otherwise. The caption starts 26 pixels in and is bold
// only when Down.
void Tab(QPainter& p, const QRectF& r, const QString& caption, Face face, const Palette& c) {
    const QRectF b = r.adjusted(2, 2, -2, -2);
    QColor text = c["muted"];
    if (face == Face::Over) {
        Pill(p, b, c["keyHover"], 10);
        text = c["text"];
    } else if (face == Face::Down) {
        Pill(p, b, c["accent"], 10);
        text = Qt::white;
    } else if (face == Face::Disabled) {
        text = c["disabledText"];
    }
    p.setPen(Qt::NoPen);
    p.setBrush(face == Face::Down ? QColor(Qt::white) : c["accent"]);
    p.drawEllipse(QPointF(b.left() + 14, b.center().y()), 3, 3);
    p.setPen(text);
    p.setFont(SkinFont(13, face == Face::Down));
    p.drawText(b.adjusted(26, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
}

// A background appears only on Over and Down: a circle when round is set, otherwise a pill with
// radius 9; danger switches it to red shades. Round buttons use an icon of 78% of the shorter
// side, and others use at most 22 pixels and 6 less than the side. For example, a round 20 x 20
// button is inset to 18, which gives an icon of 14.04.
void IconButton(QPainter& p, const QRectF& r, const QString& glyph, Face face, const Palette& c,
                bool round, bool danger) {
    const QRectF b = r.adjusted(1, 1, -1, -1);
    QColor color = c["muted"];
    if (face == Face::Over) {
        const QColor bg = danger ? c["red"] : c["keyHover"];
        // The comma operator lets the round branch run three painter calls as one expression; both
        // arms of the conditional are void.
        round ? (p.setPen(Qt::NoPen), p.setBrush(bg), p.drawEllipse(b)) : Pill(p, b, bg, 9);
        color = Qt::white;
    } else if (face == Face::Down) {
        const QColor bg = danger ? c["redPressed"] : c["keyPressed"];
        round ? (p.setPen(Qt::NoPen), p.setBrush(bg), p.drawEllipse(b)) : Pill(p, b, bg, 9);
        color = danger ? QColor(Qt::white) : c["accent"];
    } else if (face == Face::Disabled) {
        color = c["disabledText"];
    }
    const qreal side = std::min(b.width(), b.height());
    const qreal icon = round ? side * 0.78 : std::min<qreal>(22, side - 6);
    DrawGlyph(p, glyph, QRectF(b.center().x() - icon / 2, b.center().y() - icon / 2, icon, icon),
              color);
}

// Zero-size rectangles draw nothing. Otherwise the name is split at the first underscore: "KEY_5"
// draws dial key 5, "CALL_Call" draws a call glyph with the caption "Call", and "ICON_settings"
// draws the "settings" glyph. CLOSE, MIN, MENU and LOGO are compared with the whole name. A name
// that matches nothing draws nothing.
void Button(QPainter& p, const SkinButtonEntry& e, Face face, const Palette& c) {
    const QRectF r(e.rect.left, e.rect.top, e.rect.width(), e.rect.height());
    if (r.width() <= 0 || r.height() <= 0) {
        return;
    }
    const QString name = QString::fromStdString(e.name);
    const QString kind = name.section('_', 0, 0);
    // Everything after the first underscore is kept, including later underscores; for example,
    // "TEXT_Add_new" gives "Add_new".
    const QString rest = name.section('_', 1);
    if (kind == "KEY") {
        DialKey(p, r, rest, face, c);
    } else if (kind == "CALL") {
        ActionButton(p, r, "green", "call", rest, face, c);
    } else if (kind == "HANGUP") {
        ActionButton(p, r, "red", "hangup", rest, face, c);
    } else if (kind == "TEXT") {
        TextButton(p, r, rest, false, face, c);
    } else if (kind == "TEXTDARK") {
        TextButton(p, r, rest, true, face, c);
    } else if (kind == "TAB") {
        Tab(p, r, rest, face, c);
    } else if (kind == "ICON") {
        IconButton(p, r, rest, face, c, false, false);
    } else if (name == "CLOSE") {
        IconButton(p, r, "close", face, c, true, true);
    } else if (name == "MIN" || name == "MENU") {
        IconButton(p, r, name.toLower(), face, c, true, false);
    } else if (name == "LOGO") {
        Logo(p, r, c, face == Face::Over || face == Face::Down);
    }
}

// Follows Button's dispatch for reporting. Zero-size buttons count as known because Button skips
// them. An ICON button counts only when its glyph name is one DrawGlyph can draw.
bool IsKnownButton(const SkinButtonEntry& e) {
    if (e.rect.width() <= 0 || e.rect.height() <= 0) {
        return true;
    }
    const QString name = QString::fromStdString(e.name);
    const QString kind = name.section('_', 0, 0);
    if (kind == "ICON") {
        return IsKnownGlyph(name.section('_', 1));
    }
    static const QStringList kinds = {"KEY", "CALL",  "HANGUP", "TEXT", "TEXTDARK",
                                      "TAB", "CLOSE", "MIN",    "MENU", "LOGO"};
    return kinds.contains(kind);
}

// Each face is a complete image: the background is repainted and then every button is drawn in the
// given face. The RGB32 image has no transparency, so only the mask defines the window shape.
QImage PaintFace(const Art& art, const std::vector<SkinButtonEntry>& buttons, Face face,
                 const Palette& c) {
    QImage image(art.width, art.height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    Background(p, art, c);
    for (const SkinButtonEntry& e : buttons) {
        Button(p, e, face, c);
    }
    return image;
}

// The white fill sets every pixel of the new image before the black rounded window is drawn, so
// everything outside the window reads as white.
QImage PaintMask(const Art& art) {
    QImage mask(art.width, art.height, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    // No anti-aliasing: the shape is one bit per pixel.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, art.width, art.height), art.radius, art.radius);
    p.drawPath(path);
    return mask;
}

}  // namespace

// Pixel sizes keep text the same size in pixels on every screen. With hinting turned off, glyph
// outlines are not snapped to the pixel grid.
QFont SkinFont(int pixel_size, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Returns empty images when the definition does not load or the art has no positive size. In that
// case neither the faces nor the mask is painted.
DialogImages PaintDialog(const std::filesystem::path& source_folder, const std::string& name,
                         const Palette& palette) {
    const auto def = skin::SkinDefinition::FromFile(source_folder / (name + ".ini"));
    const Art art = ReadArt(source_folder / (name + ".art"));
    if (!def || art.width <= 0 || art.height <= 0) {
        return {};
    }
    const std::vector<SkinButtonEntry> buttons = def->Buttons();
    // Aggregate initialisation follows the field order main, mask, over, down, disabled,
    // unknownButtons, so the calls must stay in this order.
    DialogImages images{PaintFace(art, buttons, Face::Normal, palette),
                        PaintMask(art),
                        PaintFace(art, buttons, Face::Over, palette),
                        PaintFace(art, buttons, Face::Down, palette),
                        PaintFace(art, buttons, Face::Disabled, palette),
                        {}};
    // unknownButtons starts empty and receives, in definition order, each name that IsKnownButton
    // rejects.
    for (const SkinButtonEntry& e : buttons) {
        if (!IsKnownButton(e)) {
            images.unknownButtons << QString::fromStdString(e.name);
        }
    }
    return images;
}

}  // namespace orvane::skingen
