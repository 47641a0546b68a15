#pragma once
// A progress bar (0 to 100 %) drawn from an empty and a full image; the user sets it by
// clicking or dragging on it.

#include <string>

#include "skin/widgets/bitmap_btn.h"

namespace orvane::skin {

class CSkinDialog;

class CBitmapProgress : public CBitmapBtn {
  public:
    explicit CBitmapProgress(QWidget* parent = nullptr);

    void SetProgressImages(QPixmap empty, QPixmap full);
    // Fills by height (the top share of the bar) instead of by width from the left.
    void SetFillByHeight(bool by_height) { byHeight_ = by_height; }
    bool FillsByHeight() const { return byHeight_; }
    void SetPercent(int percent);
    int Percent() const { return percent_; }
    // The part of the full image painted now.
    QRect FilledRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    virtual void Clicked() {}
    virtual void Hover(QPoint) {}

  private:
    int PercentAt(QPoint point) const;

    QPixmap empty_, full_;
    bool byHeight_ = false;
    bool pressed_ = false;
    int percent_ = 0;
};

class CSkinProgress final : public CBitmapProgress {
  public:
    CSkinProgress(CSkinDialog& dialog, int index, std::string name);

    int Index() const { return index_; }
    const std::string& Name() const { return name_; }

  protected:
    void Clicked() override;
    void Hover(QPoint point) override;

  private:
    CSkinDialog& dialog_;
    int index_;
    std::string name_;
};

}  // namespace orvane::skin
