/*
 * A frameless, always-on-top pop-up that slides in from the taskbar edge, waits and slides back
 * out. Show reads the screen areas, which are the primary screen's unless SetScreenAreasSource
 * replaced them, and finds the taskbar edge. When hidden, it works out the step intervals and the
 * start and shown positions, then starts the appear timer. Three timers chain the states:
 * appearing steps to target_, the single-shot stay timer starts the disappearing steps, and those
 * end hidden back at start_. Calling Show while visible updates the caption and resets the wait.
 * Hover switches font and colour, and left clicks post one of two messages to the owner given to
 * Create.
 */
#include "ui/tray/taskbar_notifier.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace orvane::ui {
namespace {

// Clicks above this line hit the text; below it the rest of the pop-up.
constexpr int kTextAreaBottom = 85;

CTaskbarNotifier::ScreenAreas PrimaryScreenAreas() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen both rects are empty, and DetectTaskbarEdge then answers kBottom.
    if (screen == nullptr) {
        return {};
    }
    return {screen->availableGeometry(), screen->geometry()};
}

QFont StyledFont(const QString& face, int size_tenths, int style) {
    QFont font(face);
    // The size is in tenths of a point, so 90 gives 9.0 pt. Values below 1 are raised to 0.1 pt.
    font.setPointSizeF(std::max(1, size_tenths) / 10.0);
    font.setBold((style & kNotifierBold) != 0);
    font.setItalic((style & kNotifierItalic) != 0);
    font.setUnderline((style & kNotifierUnderline) != 0);
    return font;
}

}  // namespace

TaskbarEdge DetectTaskbarEdge(const QRect& work_area, const QRect& screen) {
    // For a 1920x1080 screen, a work area of 1880 wide starting at the same left edge means the
    // taskbar is on the right. A work area starting at y 40 means it is on top. An equal work area
    // counts as bottom.
    if (work_area.width() < screen.width()) {
        return work_area.left() == screen.left() ? TaskbarEdge::kRight : TaskbarEdge::kLeft;
    }
    if (work_area.height() < screen.height() && work_area.top() != screen.top()) {
        return TaskbarEdge::kTop;
    }
    return TaskbarEdge::kBottom;
}

CTaskbarNotifier::CTaskbarNotifier()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      areas_(PrimaryScreenAreas) {
    // Showing the pop-up does not take focus from the active window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // The default text is 9 pt Arial, underlined only while hovered.
    SetTextFont("Arial", 90, 0, kNotifierUnderline);
    appearTimer_.callOnTimeout(this, [this] { OnAppearStep(); });
    // The stay timer fires once; the slide timers repeat until StepTowards reports arrival.
    stayTimer_.setSingleShot(true);
    stayTimer_.callOnTimeout(this, [this] { OnStayOver(); });
    disappearTimer_.callOnTimeout(this, [this] { OnDisappearStep(); });
}

CTaskbarNotifier::~CTaskbarNotifier() = default;

bool CTaskbarNotifier::SetSkin(const std::filesystem::path& bitmap,
                               std::optional<QColor> transparent) {
    QImage image;
    if (!image.load(QString::fromStdString(bitmap.string()))) {
        return false;
    }
    skin_ = image.convertToFormat(QImage::Format_ARGB32);
    // The fixed size follows the bitmap, and Show derives its step count from this size.
    setFixedSize(skin_.size());
    if (transparent) {
        setMask(QBitmap::fromImage(skin_.createMaskFromColor(transparent->rgb(), Qt::MaskInColor)));
    }
    return true;
}

void CTaskbarNotifier::SetTextFont(const QString& face, int size_tenths, int normal_style,
                                   int hover_style) {
    font_ = StyledFont(face, size_tenths, normal_style);
    hoverFont_ = StyledFont(face, size_tenths, hover_style);
}

void CTaskbarNotifier::SetTextColor(QColor normal, QColor hover) {
    color_ = normal;
    hoverColor_ = hover;
}

void CTaskbarNotifier::Show(const QString& caption, int time_to_show, int time_to_stay,
                            int time_to_hide, int increment) {
    caption_ = caption;
    timeToStay_ = std::max(0, time_to_stay);
    increment_ = std::max(1, increment);
    const ScreenAreas areas = areas_();
    edge_ = DetectTaskbarEdge(areas.workArea, areas.screen);
    switch (state_) {
        case State::kHidden: {
            const bool vertical = edge_ == TaskbarEdge::kTop || edge_ == TaskbarEdge::kBottom;
            // For a 120-pixel-high pop-up and increment 2 there are 60 steps. A 600 ms
            // time_to_show then gives 10 ms per step, and a zero time gives 1 ms.
            const int steps = std::max(1, (vertical ? height() : width()) / increment_);
            appearInterval_ = std::max(1, time_to_show / steps);
            disappearInterval_ = std::max(1, time_to_hide / steps);
            PlaceForEdge(areas);
            move(start_);
            show();
            state_ = State::kAppearing;
            appearTimer_.start(appearInterval_);
            break;
        }
        // Still sliding in: only the caption is repainted. The stay timer starts on arrival with
        // the new stay time.
        case State::kAppearing:
            update();
            break;
        case State::kWaiting:
            update();
            // The wait restarts, so the pop-up stays the full time from this call.
            stayTimer_.start(timeToStay_);
            break;
        case State::kDisappearing:
            // Sliding out is cut short: the pop-up jumps back to its shown position and waits
            // again.
            disappearTimer_.stop();
            move(target_);
            state_ = State::kWaiting;
            stayTimer_.start(timeToStay_);
            update();
            break;
    }
}

void CTaskbarNotifier::Hide() {
    // All three timers are stopped so no pending step moves or hides the window later.
    appearTimer_.stop();
    stayTimer_.stop();
    disappearTimer_.stop();
    state_ = State::kHidden;
    hide();
}

void CTaskbarNotifier::PlaceForEdge(const ScreenAreas& areas) {
    const QRect& work = areas.workArea;
    const int right = work.x() + work.width();
    const int bottom = work.y() + work.height();
    // A taskbar at the top or bottom: the pop-up sits at the right end; at a side: at the bottom.
    switch (edge_) {
        case TaskbarEdge::kTop:
            // For a bottom taskbar with a 1920x1040 work area at 0,0 and a 300x120 pop-up, start_
            // is (1620,1040), target_ is (1620,920) and inward_ is (0,-2) with increment 2.
            start_ = {right - width(), work.y() - height()};
            target_ = {start_.x(), work.y()};
            inward_ = {0, increment_};
            break;
        case TaskbarEdge::kBottom:
            start_ = {right - width(), bottom};
            target_ = {start_.x(), bottom - height()};
            inward_ = {0, -increment_};
            break;
        case TaskbarEdge::kLeft:
            start_ = {work.x() - width(), bottom - height()};
            target_ = {work.x(), start_.y()};
            inward_ = {increment_, 0};
            break;
        case TaskbarEdge::kRight:
            start_ = {right, bottom - height()};
            target_ = {right - width(), start_.y()};
            inward_ = {-increment_, 0};
            break;
    }
}

bool CTaskbarNotifier::StepTowards(QPoint goal, QPoint direction) {
    QPoint next = pos() + direction;
    // Never overshoot: the last step lands exactly on the goal.
    const QPoint left_over = goal - next;
    // A dot product of zero or less means next is at or past the goal. From y 925 towards 920 by
    // -2, the step goes to 923; from 921 it would reach 919, so it lands on 920 instead.
    const bool passed = QPoint::dotProduct(left_over, direction) <= 0;
    if (passed) {
        next = goal;
    }
    move(next);
    return passed;
}

void CTaskbarNotifier::OnAppearStep() {
    // On arrival the pop-up waits for the stay time.
    if (StepTowards(target_, inward_)) {
        appearTimer_.stop();
        state_ = State::kWaiting;
        stayTimer_.start(timeToStay_);
    }
}

void CTaskbarNotifier::OnStayOver() {
    state_ = State::kDisappearing;
    disappearTimer_.start(disappearInterval_);
}

void CTaskbarNotifier::OnDisappearStep() {
    // It slides back along the reversed direction to the start just outside the work area.
    if (StepTowards(start_, -inward_)) {
        disappearTimer_.stop();
        state_ = State::kHidden;
        hide();
    }
}

void CTaskbarNotifier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!skin_.isNull()) {
        painter.drawImage(0, 0, skin_);
    }
    painter.setFont(mouseOver_ ? hoverFont_ : font_);
    painter.setPen(mouseOver_ ? hoverColor_ : color_);
    // The caption is centred and wrapped inside textRect_, over the skin drawn at the origin.
    painter.drawText(textRect_, Qt::AlignCenter | Qt::TextWordWrap, caption_);
}

void CTaskbarNotifier::enterEvent(QEnterEvent*) {
    mouseOver_ = true;
    update();
}

void CTaskbarNotifier::leaveEvent(QEvent*) {
    mouseOver_ = false;
    update();
}

void CTaskbarNotifier::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Only left-button releases count; the height inside the pop-up picks which message is posted.
    const bool on_text = event->position().y() < kTextAreaBottom;
    platform::post(owner_, on_text ? WM_NOTIFIER_TEXT_CLICK : WM_NOTIFIER_OTHER_CLICK);
}

}  // namespace orvane::ui
