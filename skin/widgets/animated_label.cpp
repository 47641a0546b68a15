/*
 * Paints the optional background pixmap and then the text, which scrolls when it is too wide.
 * SetText measures the text in the current font. If it is wider than the widget, SetText starts
 * the timer, and each tick calls AdvanceScroll to move one character on. VisibleText builds the
 * string that gets painted. SetTextFont and resizeEvent both rerun SetText, so the scroll
 * decision, the stored width and the offset follow font and size changes. CSkinLabel passes hovers
 * and left clicks to its CSkinDialog, tagged with its name or index. SkinFont turns TEXTINFO font
 * fields into a QFont.
 */
#include "skin/widgets/animated_label.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

#include "skin/widgets/skin_dialog.h"

namespace orvane::skin {

CAnimatedLabel::CAnimatedLabel(QWidget* parent)
    : QWidget(parent), font_(QFontDatabase::systemFont(QFontDatabase::GeneralFont)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scrollTimer_.setInterval(kScrollIntervalMs);
    QObject::connect(&scrollTimer_, &QTimer::timeout, this, [this] { AdvanceScroll(); });
}

void CAnimatedLabel::SetBackground(QPixmap background) {
    background_ = std::move(background);
    // The opaque attribute is kept only while there is a background. Without one, paintEvent draws
    // just the text, so Qt has to paint what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, !background_.isNull());
    update();
}

void CAnimatedLabel::SetTextFont(const QFont& font) {
    font_ = font;
    SetText(text_);
}

void CAnimatedLabel::SetTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

void CAnimatedLabel::SetAlignment(SkinAlign align) {
    align_ = align;
    update();
}

void CAnimatedLabel::SetText(const QString& text) {
    text_ = text;
    const int text_width = QFontMetrics(font_).horizontalAdvance(text_);
    // labelWidth_ is in pixels and is read only here. resizeEvent calls SetText again to refresh
    // it.
    labelWidth_ = width();
    if (text_width > labelWidth_) {
        scrollTimer_.start();
        scrolling_ = true;
    } else {
        scrollTimer_.stop();
        scrolling_ = false;
    }
    // Every SetText restarts the scroll from the first character, including the calls made by font
    // and size changes.
    offset_ = 0;
    update();
}

void CAnimatedLabel::AdvanceScroll() {
    ++offset_;
    // The offset reaches text_.size(), an empty tail, before it wraps. For "abc" it goes 1, 2, 3,
    // then 4 becomes 0.
    if (offset_ > text_.size()) {
        offset_ = 0;
    }
    update();
}

QString CAnimatedLabel::VisibleText() const {
    QString shown = text_.mid(offset_);
    if (!scrolling_) {
        return shown;
    }
    // The loop appends " | " and the whole text until the character count reaches labelWidth_, the
    // label width in pixels.
    while (shown.size() < labelWidth_) {
        shown += QStringLiteral(" | ") + text_;
    }
    return shown;
}

void CAnimatedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!background_.isNull()) {
        painter.drawPixmap(0, 0, background_);
    }
    painter.setFont(font_);
    painter.setPen(textColor_);
    int flags = Qt::AlignTop | Qt::TextDontClip;
    // A scrolling label is always left-aligned, so the moving tail starts at the left edge.
    if (scrolling_ || align_ == SkinAlign::Left) {
        flags |= Qt::AlignLeft;
    } else if (align_ == SkinAlign::Center) {
        flags |= Qt::AlignHCenter;
    } else {
        flags |= Qt::AlignRight;
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawText(rect(), flags, VisibleText());
}

void CAnimatedLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetText(text_);
}

CSkinLabel::CSkinLabel(CSkinDialog& dialog, int index, std::string name)
    : CAnimatedLabel(&dialog), dialog_(dialog), index_(index), name_(std::move(name)) {}

void CSkinLabel::mousePressEvent(QMouseEvent* event) {
    // Taking the press keeps the release here, where it becomes a label click.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void CSkinLabel::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking is on, so moves are reported as hovers even with no button held.
    const QPoint p = event->position().toPoint();
    dialog_.OnControlHover(name_, p.x(), p.y());
}

void CSkinLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A left release counts as a click wherever the pointer is at that moment. No check is
        // made that it is still inside the label.
        dialog_.OnLabelNotify(index_);
    }
}

QFont SkinFont(const std::string& face, bool bold, bool italic, int height) {
    QFont font(QString::fromStdString(face));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    if (height > 0) {
        // A cell height includes the internal leading; the character height is about 80 % of it.
        font.setPixelSize(std::max(1, height * 4 / 5));
    } else if (height < 0) {
        // A negative height is used directly as the pixel size. For example, -20 gives 20 px,
        // while +20 gives 16 px by the 4/5 rule above, and +1 gives 1 px through the max.
        font.setPixelSize(std::abs(height));
    }
    return font;
}

}  // namespace orvane::skin
