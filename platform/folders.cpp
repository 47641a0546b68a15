/*
 * Decides where the program reads and writes its files. forProgram resolves the XDG base folders
 * from the supplied environment. It picks installed mode only when the program folder is named bin
 * and a sibling share/orvane directory exists; otherwise everything written stays beside the
 * program. forThisProcess supplies the executable's folder and getenv.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace orvane::platform {
namespace {

constexpr const char* kAppName = "orvane";

// An XDG variable counts only when it is set, non-empty and absolute. Otherwise the result is HOME
// plus the fallback, with /tmp used when HOME is unset or empty, e.g. HOME=/home/u gives
// /home/u/.cache.
fs::path xdgFolder(const Folders::Environment& env, const char* variable, const char* fallback) {
    if (auto value = env(variable); value && !value->empty() && fs::path(*value).is_absolute()) {
        return fs::path(*value);
    }
    std::string home = env("HOME").value_or("");
    if (home.empty()) {
        home = "/tmp";
    }
    return fs::path(home) / fallback;
}

fs::path runningProgramDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        // Without /proc/self/exe the working directory is used; if that fails too, the result is
        // an empty path.
        return fs::current_path(ec);
    }
    return exe.parent_path();
}

}  // namespace

Folders Folders::forThisProcess() {
    return forProgram(runningProgramDir(),
                      [](const std::string& name) -> std::optional<std::string> {
                          const char* value = std::getenv(name.c_str());
                          if (value == nullptr) {
                              return std::nullopt;
                          }
                          return std::string(value);
                      });
}

Folders Folders::forProgram(const fs::path& program_dir, const Environment& env) {
    Folders f;
    f.programDir_ = program_dir;
    const fs::path config = xdgFolder(env, "XDG_CONFIG_HOME", ".config");
    const fs::path data = xdgFolder(env, "XDG_DATA_HOME", ".local/share");
    const fs::path state = xdgFolder(env, "XDG_STATE_HOME", ".local/state");
    const fs::path cache = xdgFolder(env, "XDG_CACHE_HOME", ".cache");
    f.configDir_ = config / kAppName;
    f.stateDir_ = state / kAppName;
    f.appDataDir_ = data / kAppName;

    // An installation lays out <prefix>/bin/<program> beside <prefix>/share/orvane.
    const fs::path shared = program_dir.parent_path() / "share" / kAppName;
    std::error_code ec;
    // E.g. /usr/bin with /usr/share/orvane present is installed mode, while /opt/x/build is
    // portable.
    f.portable_ = !(program_dir.filename() == "bin" && fs::is_directory(shared, ec));
    if (f.portable_) {
        f.assetsDir_ = program_dir;
        f.userSkinDir_ = program_dir / "skins";
        f.dataDir_ = program_dir / "data";
        f.tempDir_ = program_dir;
    } else {
        f.assetsDir_ = shared;
        f.userSkinDir_ = f.appDataDir_ / "skins";
        f.dataDir_ = f.appDataDir_ / "data";
        f.tempDir_ = cache / kAppName / "tmp";
    }
    return f;
}

fs::path Folders::findSkinFile(const std::string& name) const {
    std::error_code ec;
    fs::path user = userSkinDir_ / name;
    // An error from exists counts as absent and falls through to the installed copy.
    if (fs::exists(user, ec)) {
        return user;
    }
    return installedSkinDir() / name;
}

bool ensurePrivateDirectory(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
        return true;
    }
    // Reaching a path with no parent, or the root, that is not already a directory fails.
    if (!dir.has_parent_path() || dir.parent_path() == dir) {
        return false;
    }
    if (!ensurePrivateDirectory(dir.parent_path())) {
        return false;
    }
    // EEXIST covers another process creating the folder meanwhile. The final check confirms the
    // result is a directory and not a file.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return fs::is_directory(dir, ec);
}

}  // namespace orvane::platform
