/*
 * Draws the whole empty image, then the part of the full image that FilledRect marks out for
 * percent_. A left press and any move while pressed set the percent from the pointer. A left
 * release inside the widget counts as a click. The CBitmapBtn handlers run first, so the held and
 * hover state stays current. CSkinProgress reports clicks and hovers to its dialog by name.
 */
#include "skin/widgets/bitmap_progress.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "skin/widgets/skin_dialog.h"

namespace orvane::skin {

CBitmapProgress::CBitmapProgress(QWidget* parent) : CBitmapBtn(parent) {}

void CBitmapProgress::SetProgressImages(QPixmap empty, QPixmap full) {
    empty_ = std::move(empty);
    full_ = std::move(full);
    update();
}

void CBitmapProgress::SetPercent(int percent) {
    percent_ = std::clamp(percent, 0, 100);
    update();
}

QRect CBitmapProgress::FilledRect() const {
    if (byHeight_) {
        // The fill is measured from the top and truncated. Height 40 at 25 % gives 10 px.
        return QRect(0, 0, width(), height() * percent_ / 100);
    }
    return QRect(0, 0, width() * percent_ / 100, height());
}

int CBitmapProgress::PercentAt(QPoint point) const {
    const int extent = byHeight_ ? height() : width();
    if (extent <= 0) {
        return percent_;
    }
    // For example, width 200 and x 50 give 25. A point outside the bar gives a value beyond 0 to
    // 100, such as -10, which SetPercent clamps to 0.
    return (byHeight_ ? point.y() : point.x()) * 100 / extent;
}

void CBitmapProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!empty_.isNull()) {
        painter.drawPixmap(0, 0, empty_);
    }
    const QRect filled = FilledRect();
    if (!full_.isNull() && !filled.isEmpty()) {
        // The same sub-rectangle of the full image is drawn at the same place, so the filled part
        // lines up with the empty image.
        painter.drawPixmap(filled.topLeft(), full_, filled);
    }
}

void CBitmapProgress::mousePressEvent(QMouseEvent* event) {
    CBitmapBtn::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The base handler has already run, so the button's held state is set as well.
    pressed_ = true;
    SetPercent(PercentAt(event->position().toPoint()));
}

void CBitmapProgress::mouseMoveEvent(QMouseEvent* event) {
    CBitmapBtn::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    if (pressed_) {
        SetPercent(PercentAt(p));
    }
    // Hover is reported on every move, pressed or not.
    Hover(p);
}

void CBitmapProgress::mouseReleaseEvent(QMouseEvent* event) {
    CBitmapBtn::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = false;
    update();
    // The percent was already set on press and move. The click is reported only if the release
    // lands inside the bar.
    if (rect().contains(event->position().toPoint())) {
        Clicked();
    }
}

CSkinProgress::CSkinProgress(CSkinDialog& dialog, int index, std::string name)
    : CBitmapProgress(&dialog), dialog_(dialog), index_(index), name_(std::move(name)) {}

void CSkinProgress::Clicked() {
    dialog_.OnProgressClicked(name_);
}

void CSkinProgress::Hover(QPoint point) {
    dialog_.OnControlHover(name_, point.x(), point.y());
}

}  // namespace orvane::skin
