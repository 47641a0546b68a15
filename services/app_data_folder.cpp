#include "services/app_data_folder.h"

namespace orvane::services {

// Falls back to the program folder when the data folder is unknown or cannot be made private.
std::filesystem::path ApplicationDataFolder(const platform::Folders& folders) {
    if (!folders.appDataDir().empty() && platform::ensurePrivateDirectory(folders.appDataDir())) {
        return folders.appDataDir();
    }
    return folders.programDir();
}

}  // namespace orvane::services
