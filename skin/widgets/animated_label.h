#pragma once
// A text label over a piece of the skin; text wider than the label scrolls sideways.

#include <QFont>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <string>

#include "skin/skin_definition.h"

namespace orvane::skin {

class CSkinDialog;

class CAnimatedLabel : public QWidget {
  public:
    explicit CAnimatedLabel(QWidget* parent = nullptr);

    void SetBackground(QPixmap background);
    void SetTextFont(const QFont& font);
    void SetTextColor(const QColor& color);
    void SetAlignment(SkinAlign align);
    void SetText(const QString& text);

    const QString& Text() const { return text_; }
    bool IsScrolling() const { return scrolling_; }
    int ScrollOffset() const { return offset_; }
    // The text as painted now: the visible tail, repeated after " | " while scrolling.
    QString VisibleText() const;
    // One step of the scroll timer.
    void AdvanceScroll();

    // A scrolling label moves one character every this many milliseconds.
    static constexpr int kScrollIntervalMs = 150;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString text_;
    int offset_ = 0;
    int labelWidth_ = 0;
    QColor textColor_ = Qt::black;
    QPixmap background_;
    QFont font_;
    bool scrolling_ = false;
    SkinAlign align_ = SkinAlign::Left;
    QTimer scrollTimer_;
};

class CSkinLabel final : public CAnimatedLabel {
  public:
    CSkinLabel(CSkinDialog& dialog, int index, std::string name);

    int Index() const { return index_; }
    const std::string& Name() const { return name_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    CSkinDialog& dialog_;
    int index_;
    std::string name_;
};

// The font a TEXTINFO entry asks for: a positive height is the cell height, a negative one the
// character height, 0 the default size.
QFont SkinFont(const std::string& face, bool bold, bool italic, int height);

}  // namespace orvane::skin
