/*
 * Collects the user ID and PIN, and picks the interface language first when several are installed.
 * The constructor limits both edits to digits, and OnInitDialog loads the skin, hides the
 * credential fields, builds a LoginFlow over the settings key and fills the language list. Confirm
 * passes the fields to the flow and acts on its outcome: after the language step the dialog
 * switches to the credentials, empty fields get a message and the focus, and a confirmed login
 * ends the run. The skin callbacks place the widgets. OnCheckBoxInfo also records whether the skin
 * shows the remember box, which ShowCredentialFields reads.
 */
#include "ui/login_dlg.h"

#include <QIcon>

#include "app/language_setting.h"
#include "platform/folders.h"
#include "services/service_messages.h"
#include "ui/language_text.h"

namespace orvane::ui {
namespace {

// Id of the timer that repaints the edits every 500 ms. It is killed before each way the dialog
// ends.
constexpr int kRepaintTimer = 207;
// Qt's own character limit for both edits. The edit's own limits of 12 and 6 are set separately
// below.
constexpr int kMaxEditCharacters = 64;

// SkinRect keeps its left and top edges; QRect takes the size, so the width and height come from
// the rectangle.
QRect ToQRect(const skin::SkinRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

}  // namespace

CLoginDlg::CLoginDlg(skin::CSkinDialog* main_window, std::string language_file,
                     std::filesystem::path program_folder)
    : CSkinDialog(main_window, main_window),
      languageFile_(std::move(language_file)),
      programFolder_(std::move(program_folder)),
      userId_(this),
      pin_(this),
      remember_(this),
      languages_(this) {
    SetSkinFileName("login_skin.ini");
    SetUnpackSkin(false);
    // Both credential fields accept only digits and check their length as the user types.
    for (skin::CColorEdit* edit : {&userId_, &pin_}) {
        edit->SetInputMode(skin::CColorEdit::kModeDigits);
        edit->SetLengthCheck(true);
        edit->setMaxLength(kMaxEditCharacters);
    }
    userId_.SetMaxLength(12);
    pin_.SetMaxLength(6);
    pin_.setEchoMode(QLineEdit::Password);
}

CLoginDlg::~CLoginDlg() = default;

// Has to be called before OnInitDialog, which dereferences settings_ when it builds the flow.
void CLoginDlg::Init(app::ClientSettings* settings, bool change_of_user) {
    settings_ = settings;
    changeOfUser_ = change_of_user;
}

bool CLoginDlg::OnInitDialog() {
    if (MainWindow() != nullptr) {
        SetSkinFolder(MainWindow()->SkinFolder());
        SetSkinContainerPath(MainWindow()->SkinFolder() / "skin.sk");
    }
    setWindowTitle(QString::fromStdString(LanguageText("APP_NAME")));
    const auto icon = SkinFolder() / "appicon.ico";
    if (std::filesystem::exists(icon)) {
        setWindowIcon(QIcon(QString::fromStdString(icon.string())));
    }
    // Without a skin, a close is posted and false returned; RunLoginDialog then returns the closed
    // code without running the dialog.
    if (!InitSkin()) {
        Messages().post(services::WM_CLOSE, 0, 0);
        return false;
    }
    // The credential widgets and their labels stay hidden until the language step is over or
    // skipped.
    userId_.hide();
    pin_.hide();
    remember_.hide();
    for (const char* label : {"USERID_LABEL", "PIN_LABEL", "REMINDME_LABEL"}) {
        ShowLabel(label, false);
    }

    // The key is kept as a member because the store callback below reaches it through key_ for as
    // long as the flow lives.
    key_ = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
    LoginFlow::Config config{*settings_,
                             key_.get(),
                             programFolder_,
                             skin::FindLanguages(SkinFolder()),
                             languageFile_,
                             changeOfUser_,
                             [this](const std::string& file) {
                                 // Without a settings key the language cannot be stored, and the
                                 // callback reports false.
                                 return key_ && app::StoreLanguageFileName(*key_, file);
                             }};
    flow_ = std::make_unique<LoginFlow>(std::move(config));
    flow_->Start();
    const skin::LanguageChoices choices = flow_->LanguageChoices();
    languages_.clear();
    for (const auto& name : choices.names) {
        languages_.addItem(QString::fromStdString(name));
    }
    languages_.setCurrentIndex(choices.selected);
    // With no language to choose, the dialog goes straight to the credential step and the language
    // list and its label stay hidden.
    if (!flow_->LanguageStep()) {
        languages_.hide();
        ShowCredentialFields();
        ShowLabel("INTERFACE_LANGUAGE_LABEL", false);
    }
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetTimer(kRepaintTimer, 500);
    return true;
}

void CLoginDlg::ShowCredentialFields() {
    userId_.show();
    pin_.show();
    for (const char* label : {"USERID_LABEL", "PIN_LABEL", "REMINDME_LABEL"}) {
        ShowLabel(label, true);
    }
    // The flow decides whether to show the remember box from the skin's visibility flag. The
    // stored ID and PIN are filled in, with the box checked, only when the box is shown and the
    // flow asks for prefill.
    const bool box = flow_->RememberBoxShown(rememberSkinVisible_);
    remember_.setVisible(box);
    if (box && flow_->PrefillStored()) {
        remember_.setChecked(true);
        userId_.setText(QString::fromStdString(settings_->userId));
        pin_.setText(QString::fromStdString(settings_->pin));
    }
}

void CLoginDlg::ApplyLanguageTexts() {
    for (const char* label : {"USERID_LABEL", "PIN_LABEL", "REMINDME_LABEL"}) {
        SetLabelText(label, QString::fromStdString(LanguageText(label)));
    }
}

// The language list index is read in both steps. The flow decides from its own state whether this
// confirm applies a language or checks the credentials.
void CLoginDlg::Confirm() {
    const auto outcome = flow_->Confirm(languages_.currentIndex(), userId_.text().toStdString(),
                                        pin_.text().toStdString(), remember_.isChecked());
    switch (outcome) {
        // Applying the language keeps the dialog open. The labels are re-read in the new language
        // and the credential step is shown.
        case LoginFlow::Outcome::kLanguageApplied:
            ApplyLanguageTexts();
            languages_.hide();
            ShowCredentialFields();
            ShowLabel("INTERFACE_LANGUAGE_LABEL", false);
            return;
        case LoginFlow::Outcome::kUserIdEmpty:
        case LoginFlow::Outcome::kPinEmpty: {
            // Only the user ID or the PIN is reported at a time, and the matching field receives
            // the focus.
            const bool user = outcome == LoginFlow::Outcome::kUserIdEmpty;
            ShowError(user ? "IDS_USER_NAME_EMPTY" : "IDS_PIN_EMPTY");
            (user ? userId_ : pin_).setFocus();
            return;
        }
        case LoginFlow::Outcome::kConfirmed:
            KillTimer(kRepaintTimer);
            done(kLoginConfirmed);
            return;
    }
}

// The close code tells the caller whether a start-up login was abandoned or a change of user was
// cancelled.
void CLoginDlg::reject() {
    KillTimer(kRepaintTimer);
    done(changeOfUser_ ? kLoginClosedChangeOfUser : kLoginClosedAtStart);
}

void CLoginDlg::OnSkinButton(int number, int, int) {
    if (number == 1) {
        Confirm();
    } else if (number == 2 || number == 3) {
        reject();
    }
}

// Skin slot 1 places the user ID edit and slot 2 places the PIN edit; other slots are ignored.
void CLoginDlg::OnPhoneNumberInfo(int number, std::string, std::string, std::string, std::string,
                                  std::string, skin::SkinRect rect, std::string, std::string) {
    if (number == 1) {
        userId_.setGeometry(ToQRect(rect));
    } else if (number == 2) {
        pin_.setGeometry(ToQRect(rect));
    }
}

void CLoginDlg::OnControlsInfo(int number, std::string, std::string, std::string, std::string,
                               std::string, std::string, skin::SkinRect rect, std::string,
                               std::string) {
    if (number == 1) {
        languages_.setGeometry(ToQRect(rect));
    }
}

void CLoginDlg::OnCheckBoxInfo(int, std::string a, std::string b, skin::SkinRect rect,
                               std::string c) {
    remember_.setGeometry(ToQRect(rect));
    // The box counts as visible when c is "TRUE", or when c is empty and a or b is "TRUE". For
    // example, c="" with a="TRUE" gives visible, and c="FALSE" with a="TRUE" gives hidden.
    rememberSkinVisible_ = c == "TRUE" || (c.empty() && (a == "TRUE" || b == "TRUE"));
}

// The three widgets are repainted on the 500 ms tick; every timer still reaches the base class.
int CLoginDlg::OnTimerHook(int id) {
    if (id == kRepaintTimer) {
        userId_.update();
        pin_.update();
        remember_.update();
    }
    return CSkinDialog::OnTimerHook(id);
}

// The dialog lives only for this call. It takes its language file from the main window and uses
// the process's data folder as its program folder.
int RunLoginDialog(skin::CSkinDialog& main_window, app::ClientSettings& settings,
                   bool change_of_user) {
    CLoginDlg dialog(&main_window, main_window.GetLanguageFileName(),
                     platform::Folders::forThisProcess().dataDir());
    dialog.Init(&settings, change_of_user);
    if (!dialog.OnInitDialog()) {
        return change_of_user ? kLoginClosedChangeOfUser : kLoginClosedAtStart;
    }
    return dialog.exec();
}

}  // namespace orvane::ui
