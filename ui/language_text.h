#pragma once
// The current language's text of a key, as the windows show it.
#include <QString>
#include <string>

#include "skin/messages_map.h"

namespace orvane::ui {

inline std::string LanguageText(const std::string& key) {
    return skin::CMessagesMap::Instance().GetText(key);
}

inline QString QLanguageText(const std::string& key) {
    return QString::fromStdString(LanguageText(key));
}

}  // namespace orvane::ui
