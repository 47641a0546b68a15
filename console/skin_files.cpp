/*
 * Decides where skin files are read from. If skin.ini is in the skin folder, the plain files there
 * are used. Otherwise the files are unpacked from the skin.sk container into a per-process
 * temporary folder, which the destructor empties and removes.
 */
#include "console/skin_files.h"

#include <unistd.h>

#include "skin/skin_container.h"

namespace orvane::console {
namespace {

namespace fs = std::filesystem;

constexpr const char* kContainer = "skin.sk";

}  // namespace

SkinFiles::SkinFiles(const platform::Folders& folders) : folders_(folders) {
    std::error_code ec;
    if (fs::exists(folders_.findSkinFile("skin.ini"), ec)) {
        return;
    }
    const fs::path container = folders_.findSkinFile(kContainer);
    if (!fs::exists(container, ec)) {
        return;
    }
    const fs::path folder =
        folders_.tempDir() / ("console-skin-" + std::to_string(static_cast<long>(::getpid())));
    if (!platform::ensurePrivateDirectory(folder)) {
        return;
    }
    unpackedFolder_ = folder;
    if (!skin::UnpackSkinContainer(container, folder, unpacked_)) {
        // A failed unpack deletes whatever came out, and Find then falls back to the skin folder;
        // the destructor still removes the folder itself.
        skin::DeleteUnpackedFiles(unpacked_);
    }
}

SkinFiles::~SkinFiles() {
    skin::DeleteUnpackedFiles(unpacked_);
    if (!unpackedFolder_.empty()) {
        std::error_code ec;
        fs::remove(unpackedFolder_, ec);
    }
}

fs::path SkinFiles::Find(const std::string& name) const {
    std::error_code ec;
    if (!unpackedFolder_.empty() && fs::exists(unpackedFolder_ / name, ec)) {
        return unpackedFolder_ / name;
    }
    return folders_.findSkinFile(name);
}

}  // namespace orvane::console
