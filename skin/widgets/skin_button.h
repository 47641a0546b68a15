#pragma once
// A skin button: a bitmap button that reports clicks and hovers to its dialog.

#include <string>

#include "skin/widgets/bitmap_btn.h"

namespace orvane::skin {

class CSkinDialog;

class CSkinButton final : public CBitmapBtn {
  public:
    CSkinButton(CSkinDialog& dialog, int index, std::string name, std::string label_key);

    int Index() const { return index_; }
    const std::string& Name() const { return name_; }
    const std::string& LabelKey() const { return labelKey_; }
    // Looks the label key up again (after a change of language) and sets the tooltip.
    void RefreshTooltip();

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    CSkinDialog& dialog_;
    int index_;
    std::string name_;
    std::string labelKey_;
};

}  // namespace orvane::skin
