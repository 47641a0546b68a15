/*
 * Resolves the folders the service exchanges use, falling back to the program folder, or to the
 * skin folder lookup, when the first choice is not available.
 */
#include "services/service_paths.h"

namespace orvane::services {

std::filesystem::path ApplicationDataFolder(const platform::Folders& folders) {
    if (!folders.appDataDir().empty() && platform::ensurePrivateDirectory(folders.appDataDir())) {
        return folders.appDataDir();
    }
    return folders.programDir();
}

std::filesystem::path ServiceCaFile(const std::string& ca_file, const platform::Folders& folders) {
    if (ca_file.empty()) {
        return {};
    }
    const std::filesystem::path path(ca_file);
    if (path.is_absolute()) {
        return path;
    }
    // A relative name is looked up through the skin folders, not the working directory.
    return folders.findSkinFile(ca_file);
}

}  // namespace orvane::services
