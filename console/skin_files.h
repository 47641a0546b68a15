#pragma once
// The skin definition files the console reads (the branding profile in "skin.ini", the proxy
// list in "settings_skin.ini"). Where the skin folder holds them as plain files they are read
// there; otherwise they come out of the skin container, unpacked into a private temporary
// folder that lives as long as this object, as the softphone unpacks it at start.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/folders.h"

namespace orvane::console {

class SkinFiles final {
  public:
    explicit SkinFiles(const platform::Folders& folders);
    ~SkinFiles();
    SkinFiles(const SkinFiles&) = delete;
    SkinFiles& operator=(const SkinFiles&) = delete;

    // The file to read for `name` (which may not exist).
    std::filesystem::path Find(const std::string& name) const;

  private:
    const platform::Folders& folders_;
    std::filesystem::path unpackedFolder_;
    std::vector<std::filesystem::path> unpacked_;
};

}  // namespace orvane::console
