#pragma once
// A trackbar (range 0 to 100) drawn from a background image and two thumb images. Position 0
// is at the left of a horizontal trackbar and at the top of a vertical one.

#include <QPixmap>
#include <QWidget>
#include <string>

namespace orvane::skin {

class CSkinDialog;

// Trackbar notification codes.
inline constexpr int kTrackbarPageUp = 2;
inline constexpr int kTrackbarPageDown = 3;
inline constexpr int kTrackbarThumbPosition = 4;
inline constexpr int kTrackbarEndTrack = 8;

class CBitmapSlider : public QWidget {
  public:
    explicit CBitmapSlider(QWidget* parent = nullptr);

    void SetImages(QPixmap background, QPixmap thumb, QPixmap active_thumb);
    void SetHorizontal(bool horizontal);
    bool IsHorizontal() const { return horizontal_; }
    void SetPosition(int position);
    int Position() const { return position_; }
    bool IsThumbPressed() const { return thumbPressed_; }
    bool IsDragging() const { return dragging_; }
    // Where the thumb image is drawn now.
    QRect ThumbRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Reports a change; CSkinSlider hands it to its dialog.
    virtual void Notify(int code, int position);
    virtual void Hover(QPoint point);

  private:
    QSize ThumbSize() const;
    int PositionAt(QPoint point) const;

    QPixmap background_, thumb_, activeThumb_;
    bool horizontal_ = false;
    int position_ = 0;
    bool thumbPressed_ = false;
    bool dragging_ = false;
    int grabOffset_ = 0;
};

class CSkinSlider final : public CBitmapSlider {
  public:
    CSkinSlider(CSkinDialog& dialog, int index, std::string name);

    int Index() const { return index_; }
    const std::string& Name() const { return name_; }

  protected:
    void Notify(int code, int position) override;
    void Hover(QPoint point) override;

  private:
    CSkinDialog& dialog_;
    int index_;
    std::string name_;
};

}  // namespace orvane::skin
