/*
 * Edits a contact's name and phone number in a skinned dialog. The constructor limits the name
 * field to 100 characters and the number field to 22 in phone mode; OnInitDialog loads
 * contact_details_skin.ini from the main window's skin folder and fills the labels and initial
 * values, and the skin's phone number entries 1 and 2 place the two fields. OK trims both, refuses
 * an empty one, then closes and passes the values with change flags to the handler.
 */
#include "ui/contact_details_dlg.h"

#include "skin/widgets/skin_images.h"
#include "ui/language_text.h"

namespace orvane::ui {
namespace {

// Buttons 1 and 3 both close without calling the handler.
constexpr int kButtonClose = 1;
constexpr int kButtonOk = 2;
constexpr int kButtonCancel = 3;
constexpr int kButtonMinimise = 4;

}  // namespace

// Example: "  Ann \n" gives "Ann"; a text of only blanks gives an empty string, which OnOk
// rejects.
std::string TrimField(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return {};
    }
    // A non-blank character exists here, so find_last_not_of finds one too.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

CContactDetailsDlg::CContactDetailsDlg(std::string language_file, skin::CSkinDialog* main_window,
                                       Mode mode, std::string name, std::string number,
                                       OkHandler on_ok)
    : CSkinDialog(main_window, nullptr),
      languageFile_(std::move(language_file)),
      mode_(mode),
      initialName_(std::move(name)),
      initialNumber_(std::move(number)),
      onOk_(std::move(on_ok)),
      name_(this),
      number_(this) {
    SetSkinFileName("contact_details_skin.ini");
    SetUnpackSkin(false);
    name_.SetMaxLength(kNameMaxLength);
    name_.SetLengthCheck(true);
    number_.SetInputMode(skin::CColorEdit::kModePhone);
    number_.SetMaxLength(kNumberMaxLength);
    number_.SetLengthCheck(true);
}

bool CContactDetailsDlg::OnInitDialog() {
    if (MainWindow() != nullptr) {
        SetSkinFolder(MainWindow()->SkinFolder());
        SetSkinContainerPath(MainWindow()->SkinFolder() / "skin.sk");
    }
    if (!InitSkin()) {
        return false;
    }
    setWindowTitle(QLanguageText("CONTACT_DETAILS_TITLE"));
    SetLabelText("CONTACT_NAME_LABEL", QLanguageText("CONTACT_NAME_LABEL"));
    SetLabelText("PHONE_NUMBER_LABEL", QLanguageText("PHONE_NUMBER_LABEL"));
    name_.setText(QString::fromStdString(initialName_));
    number_.setText(QString::fromStdString(initialNumber_));
    return true;
}

void CContactDetailsDlg::OnPhoneNumberInfo(int number, std::string, std::string, std::string,
                                           std::string, std::string e, skin::SkinRect rect,
                                           std::string, std::string g) {
    // Entry 1 is the name field, 2 the number field; other entries are ignored.
    skin::CColorEdit* field = number == 1 ? &name_ : number == 2 ? &number_ : nullptr;
    if (field == nullptr) {
        return;
    }
    field->setGeometry(skin::ToQRect(rect));
    field->SetBackgroundColor(skin::ToQColor(skin::ParseSkinColor(e)));
    field->SetTextColor(skin::ToQColor(skin::ParseSkinColor(g)));
    field->show();
}

bool CContactDetailsDlg::OnOk() {
    // Trimming comes before the empty check, so a field of only spaces counts as empty.
    Result result{TrimField(name_.text().toStdString()), TrimField(number_.text().toStdString())};
    if (result.name.empty()) {
        ShowError("NAME_EMPTY");
        name_.setFocus();
        return false;
    }
    if (result.number.empty()) {
        ShowError("PHONE_NUMBER_EMPTY");
        number_.setFocus();
        return false;
    }
    // The comparison is with the untrimmed initial value: an initial name " Ann" left as is trims
    // to "Ann" and reports a change.
    result.nameChanged = result.name != initialName_;
    result.numberChanged = result.number != initialNumber_;
    // The dialog closes before the handler runs.
    close();
    // Without a handler, OK only checks the fields and closes.
    if (onOk_) {
        onOk_(result);
    }
    return true;
}

void CContactDetailsDlg::OnSkinButton(int number, int, int) {
    switch (number) {
        case kButtonOk:
            OnOk();
            return;
        case kButtonClose:
        case kButtonCancel:
            close();
            return;
        case kButtonMinimise:
            showMinimized();
            return;
        default:
            return;
    }
}

}  // namespace orvane::ui
