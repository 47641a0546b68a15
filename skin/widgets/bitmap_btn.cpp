/*
 * Draws a button from four pixmaps. mouse and enter/leave handlers set the hover, held and
 * held-inside flags, and the owner sets the latched flag. paintEvent asks CurrentFace which image
 * to show and draws that image unscaled at the top-left. The class itself reports no click:
 * mouseReleaseEvent only clears the held state and repaints, and derived widgets act on it.
 */
#include "skin/widgets/bitmap_btn.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace orvane::skin {

CBitmapBtn::CBitmapBtn(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBitmapBtn::SetImages(QPixmap normal, QPixmap over, QPixmap down, QPixmap disabled) {
    normal_ = std::move(normal);
    over_ = std::move(over);
    down_ = std::move(down);
    disabled_ = std::move(disabled);
    update();
}

void CBitmapBtn::SetLatched(bool latched) {
    latched_ = latched;
    update();
}

void CBitmapBtn::SetTooltipText(const QString& text, bool activate) {
    setToolTip(activate ? text.trimmed() : QString());
}

CBitmapBtn::Face CBitmapBtn::CurrentFace() const {
    // A two-state button shows only Down or Normal, following its latch, whatever the mouse does.
    if (toggle_) {
        return latched_ ? Face::Down : Face::Normal;
    }
    // A latched push button shows Down until hovered, and then it shows Over.
    if (latched_ && !hovered_) {
        return Face::Down;
    }
    if (held_ && heldInside_) {
        return Face::Down;
    }
    if (!hovered_) {
        // Disabled appears only when the button is neither hovered nor pressed inside. enterEvent
        // never sets the hover on a disabled button.
        return isEnabled() ? Face::Normal : Face::Disabled;
    }
    return Face::Over;
}

const QPixmap& CBitmapBtn::ImageOf(Face face) const {
    switch (face) {
        case Face::Over:
            return over_;
        case Face::Down:
            return down_;
        case Face::Disabled:
            return disabled_;
        case Face::Normal:
            break;
    }
    return normal_;
}

void CBitmapBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap& image = ImageOf(CurrentFace());
    if (!image.isNull()) {
        painter.drawPixmap(0, 0, image);
    }
}

void CBitmapBtn::SetHovered(bool hovered) {
    // A repaint happens only when the hover state really changes.
    if (hovered_ != hovered) {
        hovered_ = hovered;
        update();
    }
}

void CBitmapBtn::enterEvent(QEnterEvent*) {
    // A drag that started elsewhere does not light the button up.
    if ((QGuiApplication::mouseButtons() & Qt::LeftButton) && !held_) {
        return;
    }
    // A disabled button never becomes hovered on entry.
    SetHovered(isEnabled());
}

void CBitmapBtn::leaveEvent(QEvent*) {
    SetHovered(false);
}

void CBitmapBtn::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    SetHovered(false);
}

void CBitmapBtn::mousePressEvent(QMouseEvent* event) {
    // Ignoring other buttons lets the event pass to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    held_ = true;
    heldInside_ = true;
    update();
}

void CBitmapBtn::mouseMoveEvent(QMouseEvent* event) {
    // This sets the hover once a drag from elsewhere has ended while the pointer is already over
    // the button, the case enterEvent refused.
    if (!held_ && !hovered_ && isEnabled() && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        SetHovered(true);
    }
    if (held_) {
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != heldInside_) {
            heldInside_ = inside;
            // While the button is held, leaving shows Normal and coming back shows Down, because
            // heldInside_ and the hover change together.
            SetHovered(inside);
            update();
        }
    }
}

void CBitmapBtn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    held_ = false;
    heldInside_ = false;
    update();
}

}  // namespace orvane::skin
