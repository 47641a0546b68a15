#pragma once
// Where the service exchanges keep their response files and find the provider's certificate
// authorities.

#include <filesystem>
#include <string>

#include "platform/folders.h"

namespace orvane::services {

// The user's application-data folder, created private when missing; the program's own folder
// when it cannot be had.
std::filesystem::path ApplicationDataFolder(const platform::Folders& folders);

// The certificate-authority file named by the branding profile: an absolute name as it is, a
// relative one in the skin folder (the user's copy first). Empty for an empty name.
std::filesystem::path ServiceCaFile(const std::string& ca_file, const platform::Folders& folders);

}  // namespace orvane::services
