/*
 * Shows the skinned upgrade prompt modally and maps its buttons to a result: Yes gives kYes, an
 * enabled No or closing the window gives kUpgradeDialogClosed, and What's new calls a callback
 * without ending the dialog. UpgradeDialogView builds one dialog per request, stores the
 * what's-new text, and posts WM_SHOW_WHATS_NEW to the main window when that button is pressed.
 */
#include "ui/upgrade_dlg.h"

#include "services/upgrade_offer.h"
#include "skin/widgets/skin_button.h"
#include "ui/language_text.h"

namespace orvane::ui {

CUpgradeDlg::CUpgradeDlg(std::string language_file, skin::CSkinDialog* main_window,
                         std::function<void()> show_whats_new)
    : CSkinDialog(main_window, main_window),
      languageFile_(std::move(language_file)),
      showWhatsNew_(std::move(show_whats_new)) {
    SetSkinFileName("upgrade_skin.ini");
    SetUnpackSkin(false);
}

bool CUpgradeDlg::OnInitDialog(bool optional, bool has_whats_new) {
    if (MainWindow() != nullptr) {
        SetSkinFolder(MainWindow()->SkinFolder());
        SetSkinContainerPath(MainWindow()->SkinFolder() / "skin.sk");
    }
    if (!InitSkin()) {
        return false;
    }
    setWindowTitle(QLanguageText("AUTO_UPGRADE__TITLE_TEXT"));
    SetLabelText("AUTO_UPGRADE_TEXT", QLanguageText("AUTO_UPGRADE_TEXT"));
    for (const auto& button : Buttons()) {
        // Skin button indices count from 0 and button numbers from 1, so index 1 is button 2, No.
        const int number = button->Index() + 1;
        if (number == kButtonNo) {
            // For a mandatory upgrade No stays visible but disabled; What's new is hidden when
            // there is no text.
            button->setEnabled(optional);
        } else if (number == kButtonWhatsNew) {
            button->setVisible(has_whats_new);
        }
    }
    return true;
}

int CUpgradeDlg::Run(bool optional, bool has_whats_new) {
    // If the skin cannot be loaded, the dialog is never shown and the result is the same as
    // closing it.
    return OnInitDialog(optional, has_whats_new) ? exec() : services::kUpgradeDialogClosed;
}

bool CUpgradeDlg::ButtonShown(int number) const {
    for (const auto& button : Buttons()) {
        if (button->Index() + 1 == number) {
            return !button->isHidden() && button->isEnabled();
        }
    }
    return false;
}

void CUpgradeDlg::OnSkinButton(int number, int, int) {
    switch (number) {
        case kButtonYes:
            done(kYes);
            return;
        case kButtonNo:
            // Checked again so that a disabled No, as in the mandatory case, cannot end the
            // dialog.
            if (ButtonShown(kButtonNo)) {
                done(services::kUpgradeDialogClosed);
            }
            return;
        case kButtonWhatsNew:
            if (showWhatsNew_) {
                showWhatsNew_();
            }
            return;
        default:
            return;
    }
}

// Escape and the close box end with kUpgradeDialogClosed instead of QDialog's rejected code.
void CUpgradeDlg::reject() {
    done(services::kUpgradeDialogClosed);
}

int UpgradeDialogView::ShowUpgradeDialog(bool optional, const std::string& whats_new) {
    // Stored before the dialog runs so that the main window can read it back through WhatsNew()
    // when it handles the posted message.
    whatsNew_ = whats_new;
    CUpgradeDlg dialog(languageFile_, mainWindow_,
                       [this] { platform::post(mainMessages_, services::WM_SHOW_WHATS_NEW); });
    return dialog.Run(optional, !whats_new.empty());
}

}  // namespace orvane::ui
