/*
 * Draws a trackbar whose position, 0 to 100, is spread over the travel: the widget length minus
 * the thumb length. A press on the thumb starts a drag that keeps the grab point under the
 * pointer. A press beside the thumb pages by kPageSize. Every change goes out through Notify with
 * a trackbar code, and CSkinSlider passes it to its dialog by index. Moves made while no drag is
 * in progress go to Hover instead.
 */
#include "skin/widgets/bitmap_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "skin/widgets/skin_dialog.h"

namespace orvane::skin {
namespace {

// One page-up or page-down step, in position units.
constexpr int kPageSize = 20;
// The thumb length used when there is no thumb image. The thumb then spans the full cross size.
constexpr int kDefaultThumb = 10;

}  // namespace

CBitmapSlider::CBitmapSlider(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBitmapSlider::SetImages(QPixmap background, QPixmap thumb, QPixmap active_thumb) {
    background_ = std::move(background);
    thumb_ = std::move(thumb);
    activeThumb_ = std::move(active_thumb);
    update();
}

void CBitmapSlider::SetHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    update();
}

void CBitmapSlider::SetPosition(int position) {
    position_ = std::clamp(position, 0, 100);
    update();
}

QSize CBitmapSlider::ThumbSize() const {
    if (!thumb_.isNull()) {
        return thumb_.size();
    }
    return horizontal_ ? QSize(kDefaultThumb, height()) : QSize(width(), kDefaultThumb);
}

QRect CBitmapSlider::ThumbRect() const {
    const QSize size = ThumbSize();
    if (horizontal_) {
        const int travel = std::max(0, width() - size.width());
        // For example, width 110 and thumb 10 give a travel of 100, and position 40 puts the
        // thumb's left edge at 40.
        return QRect(travel * position_ / 100, 0, size.width(), size.height());
    }
    const int travel = std::max(0, height() - size.height());
    return QRect(0, travel * position_ / 100, size.width(), size.height());
}

int CBitmapSlider::PositionAt(QPoint point) const {
    const QSize size = ThumbSize();
    const int travel = horizontal_ ? width() - size.width() : height() - size.height();
    // When the thumb fills the track or is larger, pointer moves cannot change the position.
    if (travel <= 0) {
        return position_;
    }
    const int along = (horizontal_ ? point.x() : point.y()) - grabOffset_;
    // Adding travel / 2 rounds to the nearest position. With travel 90, along 45 gives 50 and
    // along 44 gives 49. A negative along truncates towards zero, and the clamp turns it into 0.
    return std::clamp((along * 100 + travel / 2) / travel, 0, 100);
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!background_.isNull()) {
        painter.drawPixmap(0, 0, background_);
    }
    // The active thumb is shown only while the thumb itself is pressed and an active image exists.
    const QPixmap& image = thumbPressed_ && !activeThumb_.isNull() ? activeThumb_ : thumb_;
    if (!image.isNull()) {
        painter.drawPixmap(ThumbRect().topLeft(), image);
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    const QRect thumb = ThumbRect();
    thumbPressed_ = thumb.contains(p);
    // dragging_ is set for a press beside the thumb too. Later moves then send
    // kTrackbarThumbPosition with the position unchanged.
    dragging_ = true;
    if (thumbPressed_) {
        // The pointer's offset into the thumb keeps the thumb from jumping so its edge meets the
        // pointer.
        grabOffset_ = horizontal_ ? p.x() - thumb.left() : p.y() - thumb.top();
    } else {
        // A click beside the thumb moves it one page towards the click.
        const bool before = horizontal_ ? p.x() < thumb.left() : p.y() < thumb.top();
        SetPosition(position_ + (before ? -kPageSize : kPageSize));
        // The notification carries the position after SetPosition has clamped it.
        Notify(before ? kTrackbarPageUp : kTrackbarPageDown, position_);
    }
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!dragging_) {
        Hover(p);
        return;
    }
    if (thumbPressed_) {
        SetPosition(PositionAt(p));
    }
    // Every move during a drag notifies, even when the position did not change.
    Notify(kTrackbarThumbPosition, position_);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging_ = false;
    // The end code is sent on every left release, including one that follows a page click.
    Notify(kTrackbarEndTrack, position_);
    thumbPressed_ = false;
    update();
}

void CBitmapSlider::Notify(int, int) {}
void CBitmapSlider::Hover(QPoint) {}

CSkinSlider::CSkinSlider(CSkinDialog& dialog, int index, std::string name)
    : CBitmapSlider(&dialog), dialog_(dialog), index_(index), name_(std::move(name)) {}

void CSkinSlider::Notify(int code, int position) {
    dialog_.OnTrackbarNotify(index_, code, position);
}

void CSkinSlider::Hover(QPoint point) {
    dialog_.OnControlHover(name_, point.x(), point.y());
}

}  // namespace orvane::skin
