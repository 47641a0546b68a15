/*
 * Reads and writes the chosen language file name in the settings value "Language"; any failed
 * read, including an over-long value, gives the skin's default name.
 */
#include "app/language_setting.h"

#include "skin/language_file.h"

namespace orvane::app {

std::string LoadLanguageFileName(const CLoadReg& key) {
    std::string name;
    if (!key.ReadString("Language", name)) {
        return std::string(skin::kDefaultLanguageFile);
    }
    return name;
}

bool StoreLanguageFileName(CLoadReg& key, const std::string& file_name) {
    return key.WriteString("Language", file_name);
}

}  // namespace orvane::app
