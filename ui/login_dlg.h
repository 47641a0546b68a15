#pragma once
// CLoginDlg: asks for the user ID and PIN, offers to remember them and, with several interface
// languages installed, first asks for the language. It only collects and stores the
// credentials; its caller logs in.
#include <QCheckBox>
#include <QComboBox>
#include <memory>
#include <string>

#include "app/client_settings.h"
#include "app/load_reg.h"
#include "skin/widgets/color_edit.h"
#include "skin/widgets/skin_dialog.h"
#include "ui/core/login_flow.h"

namespace orvane::ui {

class CLoginDlg final : public skin::CSkinDialog {
  public:
    CLoginDlg(skin::CSkinDialog* main_window, std::string language_file,
              std::filesystem::path program_folder);
    ~CLoginDlg() override;

    // Before the dialog is shown; `change_of_user` is set for a login the user asked for.
    void Init(app::ClientSettings* settings, bool change_of_user);
    // Skin, language step, fields; false when the skin could not be loaded.
    bool OnInitDialog();

    void OnSkinButton(int number, int left, int bottom) override;
    void OnPhoneNumberInfo(int number, std::string a, std::string b, std::string c, std::string d,
                           std::string e, skin::SkinRect rect, std::string f,
                           std::string g) override;
    void OnControlsInfo(int number, std::string a, std::string b, std::string c, std::string e,
                        std::string d, std::string f, skin::SkinRect rect, std::string g,
                        std::string h) override;
    void OnCheckBoxInfo(int position, std::string a, std::string b, skin::SkinRect rect,
                        std::string c) override;
    int OnTimerHook(int id) override;
    std::string GetLanguageFileName() const override { return languageFile_; }

    skin::CColorEdit& UserIdField() { return userId_; }
    skin::CColorEdit& PinField() { return pin_; }
    QCheckBox& RememberBox() { return remember_; }
    QComboBox& LanguageList() { return languages_; }
    bool LanguageStep() const { return flow_ && flow_->LanguageStep(); }

    void Confirm();

  protected:
    void accept() override { Confirm(); }
    void reject() override;

  private:
    void ShowCredentialFields();
    void ApplyLanguageTexts();

    std::string languageFile_;
    std::filesystem::path programFolder_;
    app::ClientSettings* settings_ = nullptr;
    bool changeOfUser_ = false;
    bool rememberSkinVisible_ = false;
    std::unique_ptr<app::CLoadReg> key_;
    std::unique_ptr<LoginFlow> flow_;
    skin::CColorEdit userId_;
    skin::CColorEdit pin_;
    QCheckBox remember_;
    QComboBox languages_;
};

// Creates, runs and destroys the login dialog of the start-up and retry flows.
int RunLoginDialog(skin::CSkinDialog& main_window, app::ClientSettings& settings,
                   bool change_of_user = false);

}  // namespace orvane::ui
