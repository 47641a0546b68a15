/*
 * Shows the incoming-call dialog and reports how it ended. Run takes the skin from the main
 * window's folder, loads it, puts the current language's text into the four fixed labels and the
 * caller's texts into three more, then runs modally. Button 1 and accept lead to Answer, which
 * ends with kAnswered; buttons 2 and 3 and reject lead to Refuse, which ends with kRefused through
 * CloseFromOutside. SetCallerInfo has to come before Run, or the labels show the previous caller.
 */
#include "ui/inbound_dlg.h"

#include "ui/core/caller_labels.h"
#include "ui/language_text.h"

namespace orvane::ui {
CInboundDlg::CInboundDlg(std::string language_file, skin::CSkinDialog* main_window, Actions actions)
    : CSkinDialog(main_window, main_window),
      languageFile_(std::move(language_file)),
      actions_(std::move(actions)) {
    SetSkinFileName("inbound_skin.ini");
    SetUnpackSkin(false);
}

int CInboundDlg::Run() {
    if (MainWindow() != nullptr) {
        SetSkinFolder(MainWindow()->SkinFolder());
        SetSkinContainerPath(MainWindow()->SkinFolder() / "skin.sk");
    }
    if (!InitSkin()) {
        // Without its skin the dialog cannot be answered; the call is refused as on close.
        Refuse();
        // Refuse cannot end the run here because the dialog is not visible yet, so the refusal
        // code is returned directly.
        return kRefused;
    }
    for (const char* key :
         {"CALL_MESSAGE_LABEL", "NAME_LABEL", "ANI_LABEL", "ANSWER_MESSAGE_LABEL"}) {
        const std::string text = LanguageText(key);
        // An empty language text keeps the label text the skin already has.
        if (!text.empty()) {
            SetLabelText(key, QString::fromStdString(text));
        }
    }
    const CallerLabels labels = MakeCallerLabels(caller_, LanguageText);
    SetLabelText("DISPLAYNAME", QString::fromStdString(labels.displayName));
    SetLabelText("ANI", QString::fromStdString(labels.callerNumber));
    SetLabelText("DID", QString::fromStdString(labels.calledNumber));
    return exec();
}

void CInboundDlg::OnSkinButton(int number, int, int) {
    if (number == 1) {
        Answer();
    } else if (number == 2 || number == 3) {
        Refuse();
    }
}

void CInboundDlg::Answer() {
    if (actions_.answer) {
        actions_.answer();
    }
    // The window is hidden before done, so it disappears even if done returns later.
    hide();
    done(kAnswered);
}

void CInboundDlg::Refuse() {
    if (actions_.stopRinging) {
        actions_.stopRinging();
    }
    CloseFromOutside();
}

void CInboundDlg::CloseFromOutside() {
    // A close that arrives after the dialog has already ended, such as a ringing time-out, does
    // nothing.
    if (isVisible()) {
        done(kRefused);
    }
}

}  // namespace orvane::ui
