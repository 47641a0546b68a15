#pragma once
// CAboutDlg: the skinned about box with the program's two lines and its icon.
#include <QIcon>
#include <memory>
#include <string>

#include "skin/widgets/skin_dialog.h"

class QLabel;

namespace orvane::ui {

class CAboutDlg final : public skin::CSkinDialog {
  public:
    CAboutDlg(std::string language_file, skin::CSkinDialog* main_window, QIcon icon);
    ~CAboutDlg() override;

    // Loads the skin and fills the texts; false when the skin is missing.
    bool OnInitDialog();
    // OnInitDialog, then the modal loop.
    int Run();

    void OnSkinButton(int number, int left, int bottom) override;
    std::string GetLanguageFileName() const override { return languageFile_; }
    const QLabel* IconLabel() const { return iconLabel_.get(); }

  private:
    std::string languageFile_;
    QIcon icon_;
    std::unique_ptr<QLabel> iconLabel_;
};

}  // namespace orvane::ui
