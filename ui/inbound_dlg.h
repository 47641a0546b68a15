#pragma once
// CInboundDlg: the small skinned window announcing an incoming call, with Answer and Refuse.
// Created once with the main window and shown modally for every incoming call.
#include <functional>
#include <string>

#include "skin/widgets/skin_dialog.h"
#include "ui/core/phone_ports.h"

namespace orvane::ui {

class CInboundDlg final : public skin::CSkinDialog {
  public:
    // End codes of the modal run.
    static constexpr int kAnswered = 1;
    static constexpr int kRefused = 2;

    struct Actions {
        std::function<void()> answer;       // the main window answers the call
        std::function<void()> stopRinging;  // the main window stops ringing and rejects
    };

    CInboundDlg(std::string language_file, skin::CSkinDialog* main_window, Actions actions);

    void SetCallerInfo(const CallerTexts& caller) { caller_ = caller; }
    // Loads the skin, fills the labels and runs modally; returns the end code.
    int Run();
    // Ends the dialog from outside (ringing time-out, the caller gave up).
    void CloseFromOutside();

    void OnSkinButton(int number, int left, int bottom) override;
    std::string GetLanguageFileName() const override { return languageFile_; }

    void Answer();
    void Refuse();

  protected:
    void accept() override { Answer(); }
    void reject() override { Refuse(); }

  private:
    std::string languageFile_;
    Actions actions_;
    CallerTexts caller_;
};

}  // namespace orvane::ui
