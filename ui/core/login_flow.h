#pragma once
// The login dialog's steps without the window: the language step when several languages are
// installed, then the credential step with its checks, the content folder and the remember-me
// storage.
#include <filesystem>
#include <string>

#include "app/client_settings.h"
#include "app/load_reg.h"
#include "skin/language_list.h"

namespace orvane::ui {

// End codes of the login dialog.
inline constexpr int kLoginConfirmed = 1;
inline constexpr int kLoginClosedAtStart = 100;
inline constexpr int kLoginClosedChangeOfUser = 0;

class LoginFlow final {
  public:
    struct Config {
        app::ClientSettings& settings;
        app::CLoadReg* key;  // the settings key; null stores nothing
        std::filesystem::path programFolder;
        skin::LanguageList languages;
        std::string currentLanguage;
        bool changeOfUser = false;
        skin::StoreLanguage storeLanguage;
    };

    enum class Outcome { kLanguageApplied, kUserIdEmpty, kPinEmpty, kConfirmed };

    explicit LoginFlow(Config config);

    // The language step is offered only with more than one language; a single one is applied.
    void Start();
    bool LanguageStep() const { return languageStep_; }
    skin::LanguageChoices LanguageChoices() const;

    // The remember-me box is offered only with MD 4957 and when the skin shows it.
    bool RememberBoxShown(bool skin_visible) const;
    // The stored credentials to prefill, when remembered.
    bool PrefillStored() const;

    Outcome Confirm(int language_position, const std::string& user_id, const std::string& pin,
                    bool remember);
    int CloseCode() const {
        return c_.changeOfUser ? kLoginClosedChangeOfUser : kLoginClosedAtStart;
    }

    // The user's content folder for downloads: <program folder>/Data/Bin/Lib/<name>.
    static std::filesystem::path ContentFolder(const std::filesystem::path& program_folder,
                                               const std::string& user_id);

  private:
    Config c_;
    bool languageStep_ = false;
};

}  // namespace orvane::ui
