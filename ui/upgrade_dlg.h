#pragma once
// CUpgradeDlg: offers a new version. Yes ends with 1; No (only for an optional upgrade) and
// closing end with "closed"; What's new (only with a text) asks the main window to show it.
#include <functional>
#include <string>

#include "platform/message_target.h"
#include "services/content_view.h"
#include "skin/widgets/skin_dialog.h"

namespace orvane::ui {

class CUpgradeDlg final : public skin::CSkinDialog {
  public:
    static constexpr int kYes = 1;
    static constexpr int kButtonYes = 1;
    static constexpr int kButtonNo = 2;
    static constexpr int kButtonWhatsNew = 3;

    CUpgradeDlg(std::string language_file, skin::CSkinDialog* main_window,
                std::function<void()> show_whats_new);

    bool OnInitDialog(bool optional, bool has_whats_new);
    int Run(bool optional, bool has_whats_new);

    void OnSkinButton(int number, int left, int bottom) override;
    std::string GetLanguageFileName() const override { return languageFile_; }
    bool ButtonShown(int number) const;

  protected:
    void reject() override;

  private:
    std::string languageFile_;
    std::function<void()> showWhatsNew_;
};

// The services' upgrade view on this dialog. The what's-new text is kept here and
// WM_SHOW_WHATS_NEW posted to the main window, which reads it back with WhatsNew().
class UpgradeDialogView final : public services::UpgradeView {
  public:
    UpgradeDialogView(std::string language_file, skin::CSkinDialog* main_window,
                      platform::MessageTarget* main_messages)
        : languageFile_(std::move(language_file)),
          mainWindow_(main_window),
          mainMessages_(main_messages) {}
    int ShowUpgradeDialog(bool optional, const std::string& whats_new) override;
    const std::string& WhatsNew() const { return whatsNew_; }

  private:
    std::string languageFile_;
    skin::CSkinDialog* mainWindow_;
    platform::MessageTarget* mainMessages_;
    std::string whatsNew_;
};

}  // namespace orvane::ui
