#pragma once
// A style sheet that lets the ordinary controls a dialog places on its skin (combo boxes, push
// buttons, check boxes, lists, edits) match the skin's field colours.

#include <QColor>
#include <QString>

namespace orvane::skin {

// `field` is the control's background, `text` its text colour, `accent` the focus and
// selection colour.
QString SkinControlStyleSheet(const QColor& field, const QColor& text,
                              const QColor& accent = QColor(0x4C, 0x9E, 0xFF));

}  // namespace orvane::skin
