#pragma once
// The application-data folder where the service exchanges keep their response files.

#include <filesystem>

#include "platform/folders.h"

namespace orvane::services {

// The user's application-data folder, created private when missing; the program's own folder
// when it cannot be had.
std::filesystem::path ApplicationDataFolder(const platform::Folders& folders);

}  // namespace orvane::services
