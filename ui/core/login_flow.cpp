/*
 * Runs the login dialog's logic without a window, over the caller's settings record held by
 * reference. Start decides whether a language step comes first. The first Confirm during that step
 * only applies the chosen language. A later Confirm writes the user ID and PIN into the settings,
 * makes the user's content folder, checks for empty input and stores the credentials through the
 * settings key.
 */
#include "ui/core/login_flow.h"

#include "app/settings_store.h"
#include "services/content_folder.h"

namespace orvane::ui {

LoginFlow::LoginFlow(Config config) : c_(std::move(config)) {}

void LoginFlow::Start() {
    // With no languages at all, neither a step is offered nor a language applied.
    languageStep_ = c_.languages.size() > 1;
    if (c_.languages.size() == 1) {
        skin::ChangeLanguage(c_.languages, 0, c_.currentLanguage, c_.storeLanguage);
    }
}

skin::LanguageChoices LoginFlow::LanguageChoices() const {
    return skin::FillLanguageList(c_.languages, c_.currentLanguage);
}

bool LoginFlow::RememberBoxShown(bool skin_visible) const {
    return skin_visible && c_.settings.md == app::kCredentialsEnabledMd;
}

bool LoginFlow::PrefillStored() const {
    // Either the stored flag or the saved check box state is enough to prefill.
    return c_.settings.md == app::kCredentialsEnabledMd &&
           (c_.settings.credentialsStored || c_.settings.chkBox != 0);
}

LoginFlow::Outcome LoginFlow::Confirm(int language_position, const std::string& user_id,
                                      const std::string& pin, bool remember) {
    // This Confirm consumes the language step, and the credentials passed with it are not looked
    // at.
    if (languageStep_) {
        languageStep_ = false;
        skin::ChangeLanguage(c_.languages, language_position, c_.currentLanguage, c_.storeLanguage);
        return Outcome::kLanguageApplied;
    }
    // The settings are overwritten before the empty checks, so an empty user ID or PIN is still
    // written.
    c_.settings.userId = user_id;
    c_.settings.pin = pin;
    // The folder is made before the empty checks, so it exists even when the PIN check then fails.
    const auto folder = ContentFolder(c_.programFolder, user_id);
    if (!folder.empty()) {
        std::error_code ignored;  // an existing folder is fine
        std::filesystem::create_directories(folder, ignored);
    }
    if (user_id.empty()) {
        return Outcome::kUserIdEmpty;
    }
    if (pin.empty()) {
        return Outcome::kPinEmpty;
    }
    // Without a settings key, or with another MD value, nothing is stored and the stored flag is
    // left as it was.
    if (c_.key != nullptr && c_.settings.md == app::kCredentialsEnabledMd) {
        app::StoreCredentials(*c_.key, c_.settings, remember);
        // After storing with remember off, the in-memory flag is cleared so PrefillStored depends
        // only on the check box value.
        if (!remember) {
            c_.settings.credentialsStored = false;
        }
    }
    return Outcome::kConfirmed;
}

std::filesystem::path LoginFlow::ContentFolder(const std::filesystem::path& program_folder,
                                               const std::string& user_id) {
    const auto name = services::ContentFolderName(user_id);
    // A user ID without a folder name gives an empty path, which Confirm takes as "create
    // nothing".
    if (!name) {
        return {};
    }
    return program_folder / "Data" / "Bin" / "Lib" / *name;
}

}  // namespace orvane::ui
