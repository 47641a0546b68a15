#pragma once
// CContactDetailsDlg: edits one contact's name and phone number. OK checks both fields, closes
// and hands the trimmed values with what changed to the phone book.
#include <functional>
#include <string>

#include "skin/widgets/color_edit.h"
#include "skin/widgets/skin_dialog.h"

namespace orvane::ui {

class CContactDetailsDlg final : public skin::CSkinDialog {
  public:
    enum class Mode { kNew = 1, kChange = 2 };
    static constexpr int kNameMaxLength = 100;
    static constexpr int kNumberMaxLength = 22;

    struct Result {
        std::string name;
        std::string number;
        bool nameChanged = false;
        bool numberChanged = false;
    };
    using OkHandler = std::function<void(const Result&)>;

    CContactDetailsDlg(std::string language_file, skin::CSkinDialog* main_window, Mode mode,
                       std::string name, std::string number, OkHandler on_ok);

    bool OnInitDialog();
    // Button 2: false when a field is empty (the dialog stays open).
    bool OnOk();

    void OnSkinButton(int number, int left, int bottom) override;
    void OnPhoneNumberInfo(int number, std::string a, std::string b, std::string c, std::string d,
                           std::string e, skin::SkinRect rect, std::string f,
                           std::string g) override;
    std::string GetLanguageFileName() const override { return languageFile_; }

    Mode DialogMode() const { return mode_; }
    skin::CColorEdit& NameField() { return name_; }
    skin::CColorEdit& NumberField() { return number_; }

  private:
    std::string languageFile_;
    Mode mode_;
    std::string initialName_;
    std::string initialNumber_;
    OkHandler onOk_;
    skin::CColorEdit name_;
    skin::CColorEdit number_;
};

// Removes blanks, tabs and line breaks at both ends.
std::string TrimField(const std::string& text);

}  // namespace orvane::ui
