/*
 * A dark report list built on QTreeWidget with its own header. The list installs the header and a
 * row delegate at construction. The delegate asks the list for each row's colours, so a colour set
 * later through SetTextColor reaches unselected rows on the next repaint. The header tiles its
 * fill in paintEvent, then lets the base class call paintSection for each section's edges and bold
 * title.
 */
#include "skin/widgets/skin_list_ctrl.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "skin/widgets/skin_images.h"

namespace orvane::skin {
namespace {

// Matches the 22-pixel height of the header bitmaps, so the tiled fill covers the header top to
// bottom.
constexpr int kHeaderHeight = 22;

// Paints rows in the skin's colours; the selection never uses the style's highlight.
class RowDelegate final : public QStyledItemDelegate {
  public:
    // The list is the delegate's Qt parent and deletes it, so list_ stays valid for the delegate's
    // whole life.
    explicit RowDelegate(CSkinListCtrl& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const CSkinListCtrl::RowColors colors = list_.ColorsOfRow(index.row(), selected);
        painter->fillRect(option.rect, colors.background);
        painter->setPen(colors.text);
        painter->setFont(option.font);
        // The text keeps 4 pixels clear on each side and is elided on the right, so a long value
        // never runs into the next column.
        const QRect text_rect = option.rect.adjusted(4, 0, -4, 0);
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                           text_rect.width());
        painter->drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft, text);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Adds 8 pixels of padding to the style's height, with 24 as the floor. A 14-pixel hint
        // becomes 24; an 18-pixel hint becomes 26.
        size.setHeight(std::max(size.height() + 8, 24));
        return size;
    }

  private:
    CSkinListCtrl& list_;
};

}  // namespace

CSkinHeaderCtrl::CSkinHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignCenter);
}

void CSkinHeaderCtrl::SetBitmaps(QPixmap right_edge, QPixmap left_edge, QPixmap fill) {
    rightEdge_ = std::move(right_edge);
    leftEdge_ = std::move(left_edge);
    fill_ = std::move(fill);
    viewport()->update();
}

void CSkinHeaderCtrl::LoadBitmaps(const std::filesystem::path& skin_folder) {
    const auto load = [&](int number) {
        return QPixmap(QString::fromStdString(
            (skin_folder / ("header_" + std::to_string(number) + ".png")).string()));
    };
    SetBitmaps(load(230), load(231), load(232));
}

QFont CSkinHeaderCtrl::TextFont() {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

QSize CSkinHeaderCtrl::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(kHeaderHeight);
    return size;
}

void CSkinHeaderCtrl::paintEvent(QPaintEvent* event) {
    {
        // The painter is scoped so it ends before the base class opens its own painter on the same
        // viewport. The background drawn here also fills the space to the right of the last
        // section.
        QPainter painter(viewport());
        if (!fill_.isNull()) {
            painter.drawTiledPixmap(viewport()->rect(), fill_);
        } else {
            painter.fillRect(viewport()->rect(), QColor(0x3a, 0x40, 0x4c));
        }
    }
    QHeaderView::paintEvent(event);
}

void CSkinHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logical_index) const {
    if (!rect.isValid()) {
        return;
    }
    painter->save();
    // Pressed is judged from the live mouse button and cursor position, not from tracked state. A
    // section therefore looks pressed only while the left button is held over it.
    const bool pressed = sectionsClickable() &&
                         (QGuiApplication::mouseButtons() & Qt::LeftButton) &&
                         rect.contains(viewport()->mapFromGlobal(QCursor::pos()));
    if (!fill_.isNull()) {
        painter->drawTiledPixmap(rect, fill_);
    }
    // A pressed section shows the fill shifted one pixel right in place of its left edge bitmap.
    if (pressed && !fill_.isNull()) {
        painter->drawPixmap(rect.left() + 1, rect.top(), fill_);
    } else if (!leftEdge_.isNull()) {
        painter->drawPixmap(rect.left(), rect.top(), leftEdge_);
    }
    if (!rightEdge_.isNull()) {
        // Only a 2-pixel-wide strip of the right edge bitmap is drawn, over the section's last two
        // columns, at the section's height.
        painter->drawPixmap(rect.right() - 1, rect.top(), rightEdge_, 0, 0, 2, rect.height());
    }
    painter->setFont(TextFont());
    painter->setPen(QColor(0xEE, 0xF2, 0xF8));
    const QRect text_rect = rect.adjusted(2, 2, -2, -2);
    const QString text = model() != nullptr
                             ? model()->headerData(logical_index, orientation()).toString()
                             : QString();
    painter->drawText(text_rect, Qt::AlignCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, text_rect.width()));
    painter->restore();
}

CSkinListCtrl::CSkinListCtrl(QWidget* parent)
    : QTreeWidget(parent), header_(new CSkinHeaderCtrl(this)) {
    // The header is created with the list as its parent and replaces the default one before any
    // column setup.
    setHeader(header_);
    header_->setStretchLastSection(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new RowDelegate(*this));
    // Base and Window both get the list background, so the area below the last row shows the same
    // colour as the auto-filled viewport.
    QPalette p = palette();
    p.setColor(QPalette::Base, ListBackground());
    p.setColor(QPalette::Window, ListBackground());
    setPalette(p);
    viewport()->setAutoFillBackground(true);
    // Zero-size add-line and sub-line parts remove the arrow buttons, leaving a 10-pixel track
    // with a rounded handle.
    const QString bars = QStringLiteral(
        "QScrollBar { background: #1B2030; margin: 0; }"
        "QScrollBar:horizontal { height: 10px; } QScrollBar:vertical { width: 10px; }"
        "QScrollBar::handle { background: #3A4256; border-radius: 3px; margin: 2px;"
        " min-width: 24px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    horizontalScrollBar()->setStyleSheet(bars);
    verticalScrollBar()->setStyleSheet(bars);
}

void CSkinListCtrl::SetTextColor(const QColor& color) {
    textColor_ = color;
    // Only unselected rows use this colour, so repainting the viewport is enough to apply it.
    viewport()->update();
}

CSkinListCtrl::RowColors CSkinListCtrl::ColorsOfRow(int row, bool selected) const {
    if (selected) {
        return {ToQColor(0xFFFFFF), ToQColor(0xFF0000)};
    }
    return {textColor_, ToQColor(row % 2 == 1 ? 0x3B3B3B : 0x454545)};
}

QColor CSkinListCtrl::ListBackground() {
    return ToQColor(0x76554C);
}

}  // namespace orvane::skin
