#pragma once
// A push button drawn entirely from four prepared images (normal, over, down, disabled).

#include <QPixmap>
#include <QWidget>

namespace orvane::skin {

class CBitmapBtn : public QWidget {
  public:
    explicit CBitmapBtn(QWidget* parent = nullptr);

    void SetImages(QPixmap normal, QPixmap over, QPixmap down, QPixmap disabled);
    void SetToggle(bool toggle) { toggle_ = toggle; }
    bool IsToggle() const { return toggle_; }
    // The latched state of a two-state button, set by its owner.
    void SetLatched(bool latched);
    bool IsLatched() const { return latched_; }
    bool IsHovered() const { return hovered_; }
    // Trims the text and shows it as the tooltip (or no tooltip when not active).
    void SetTooltipText(const QString& text, bool activate = true);

    // Which image a paint shows now.
    enum class Face { Normal, Over, Down, Disabled };
    Face CurrentFace() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void SetHovered(bool hovered);
    // The left button went down here and is still held.
    bool IsHeld() const { return held_; }

  private:
    const QPixmap& ImageOf(Face face) const;

    QPixmap normal_, over_, down_, disabled_;
    bool toggle_ = false;
    bool latched_ = false;
    bool hovered_ = false;
    bool held_ = false;
    bool heldInside_ = false;
};

}  // namespace orvane::skin
