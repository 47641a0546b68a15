/*
 * Builds one Qt style sheet for the ordinary controls from three colours. Two further shades are
 * derived from the field colour: a border and a button face. All five are written into the sheet
 * as colour names, so callers only apply the returned string to a widget.
 */
#include "skin/widgets/control_style.h"

namespace orvane::skin {

QString SkinControlStyleSheet(const QColor& field, const QColor& text, const QColor& accent) {
    const QString f = field.name();
    const QString t = text.name();
    const QString a = accent.name();
    // QColor::lighter scales the colour's brightness by factor/100, so a field of brightness 80
    // gives a border of 152 and a button face (line below) of 120, both capped at full brightness.
    const QString border = field.lighter(190).name();
    const QString hover = field.lighter(150).name();
    // Placeholders: %1 field, %2 text, %3 accent, %4 border, %5 button face. The multi-argument
    // arg fills them all in one pass, so a substituted name is never scanned again; disabled
    // buttons reuse the border colour for their text.
    return QStringLiteral(
               "QComboBox, QLineEdit, QListWidget, QSpinBox { background: %1; color: %2;"
               " border: 1px solid %4; border-radius: 8px; padding: 4px 8px;"
               " selection-background-color: %3; }"
               "QComboBox:focus, QLineEdit:focus { border-color: %3; }"
               "QComboBox::drop-down { border: none; width: 22px; }"
               "QComboBox QAbstractItemView { background: %1; color: %2;"
               " selection-background-color: %3; border: 1px solid %4; }"
               "QPushButton { background: %5; color: %2; border: 1px solid %4;"
               " border-radius: 8px; padding: 4px 12px; }"
               "QPushButton:hover { border-color: %3; }"
               "QPushButton:pressed { background: %3; }"
               "QPushButton:disabled { color: %4; }"
               "QCheckBox { color: %2; background: transparent; }"
               "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px;"
               " border: 1px solid %4; background: %1; }"
               "QCheckBox::indicator:checked { background: %3; border-color: %3; }")
        .arg(f, t, a, border, hover);
}

}  // namespace orvane::skin
