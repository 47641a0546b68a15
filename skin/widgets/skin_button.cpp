/*
 * Skinned bitmap button that forwards pointer moves to its dialog's hover hook, with its skin
 * name, and turns a finished left click into the dialog's click hook, with its index. Its tooltip
 * is the language text of its label key.
 */
#include "skin/widgets/skin_button.h"

#include <QMouseEvent>

#include "skin/messages_map.h"
#include "skin/widgets/skin_dialog.h"

namespace orvane::skin {

CSkinButton::CSkinButton(CSkinDialog& dialog, int index, std::string name, std::string label_key)
    : CBitmapBtn(&dialog),
      dialog_(dialog),
      index_(index),
      name_(std::move(name)),
      labelKey_(std::move(label_key)) {
    // The tooltip follows the language loaded at construction; RefreshTooltip must be called again
    // after a language change.
    RefreshTooltip();
}

void CSkinButton::RefreshTooltip() {
    SetTooltipText(QString::fromStdString(CMessagesMap::Instance().GetText(labelKey_)));
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    dialog_.OnControlHover(name_, p.x(), p.y());
    CBitmapBtn::mouseMoveEvent(event);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the base handler runs, so the test below sees the state the press left rather
    // than the state after the release is processed.
    const bool was_held = IsHeld();
    CBitmapBtn::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    // Only a left release that ends a press on this button and lands inside it counts as a click;
    // pressing here and releasing outside does nothing.
    if (event->button() != Qt::LeftButton || !was_held || !rect().contains(p)) {
        return;
    }
    SetHovered(false);
    dialog_.OnButtonClicked(index_, p.x(), p.y());
}

}  // namespace orvane::skin
