#pragma once
// Where Orvane finds and keeps its files.
//
// Portable mode: the program runs from its build or unpack folder, which is writable; skins,
// data and temporary files live beside the program, as on the original design.
// Installed mode: the program sits under a system prefix (<prefix>/bin with <prefix>/share/orvane);
// read-only assets stay there and everything written goes to the per-user XDG folders.
// Settings (the registry hives) always live in the user's config folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvane::platform {

class Folders final {
  public:
    // Reads an environment variable; tests pass their own.
    using Environment = std::function<std::optional<std::string>(const std::string&)>;

    // Folders of the running program (from /proc/self/exe) and the process environment.
    static Folders forThisProcess();
    // Folders of a program living in program_dir.
    static Folders forProgram(const std::filesystem::path& program_dir, const Environment& env);

    bool portable() const { return portable_; }
    // The folder of the running program.
    const std::filesystem::path& programDir() const { return programDir_; }
    // Read-only assets: the program folder (portable) or <prefix>/share/orvane.
    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    // Skins written by the program (unpacked skin files, downloaded content).
    const std::filesystem::path& userSkinDir() const { return userSkinDir_; }
    // Skins shipped with the program.
    std::filesystem::path installedSkinDir() const { return assetsDir_ / "skins"; }
    // Call log, recent numbers, ring tones, content folders.
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // The per-user application-data folder of the service exchanges.
    const std::filesystem::path& appDataDir() const { return appDataDir_; }
    // Registry hives.
    const std::filesystem::path& configDir() const { return configDir_; }
    // Diagnostics such as log.txt.
    const std::filesystem::path& stateDir() const { return stateDir_; }
    // Temporary files.
    const std::filesystem::path& tempDir() const { return tempDir_; }

    // A file of the skin folder: the user's copy when it exists, else the installed one
    // (which may not exist either).
    std::filesystem::path findSkinFile(const std::string& name) const;

  private:
    bool portable_ = true;
    std::filesystem::path programDir_;
    std::filesystem::path assetsDir_;
    std::filesystem::path userSkinDir_;
    std::filesystem::path dataDir_;
    std::filesystem::path appDataDir_;
    std::filesystem::path configDir_;
    std::filesystem::path stateDir_;
    std::filesystem::path tempDir_;
};

// Creates the folder and its parents with mode 0700 for any part that is new; true when it exists.
bool ensurePrivateDirectory(const std::filesystem::path& dir);

}  // namespace orvane::platform
