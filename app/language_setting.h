#pragma once
// The interface language chosen by the user, kept in the settings value "Language".

#include <string>

#include "app/load_reg.h"

namespace orvane::app {

// The stored language file name, or the default "language.leg" when none is stored.
std::string LoadLanguageFileName(const CLoadReg& key);
// Stores the file name of the chosen language; true when written.
bool StoreLanguageFileName(CLoadReg& key, const std::string& file_name);

}  // namespace orvane::app
