#pragma once
// CLoadReg: one open settings key under HKEY_CURRENT_USER, with the read rules the rest of the
// program relies on.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/registry_store.h"

namespace orvane::app {

// The settings key of the softphone.
inline constexpr const char* kSettingsKeyPath = "Software\\Softphone\\v8";

class CLoadReg final {
  public:
    // Opens (creating when missing) `path` in the user's registry. A key that is created here
    // is filled from the installer defaults file (defaults.reg among the program's assets).
    // Returns nothing when the path is empty or the key can neither be opened nor created.
    static std::unique_ptr<CLoadReg> OpenSettingsKey(const std::string& path);
    // The same on a given store and defaults file (tests, the console).
    static std::unique_ptr<CLoadReg> OpenSettingsKey(
        platform::RegistryStore store, const std::string& path,
        const std::optional<std::filesystem::path>& defaults_file);

    bool IsOpen() const { return open_; }

    bool WriteDword(const std::string& name, uint32_t value);
    // Stores REG_SZ of (length + 1) x 2 bytes.
    bool WriteString(const std::string& name, const std::string& text);
    // Reads a text of at most 255 characters; longer texts are not read.
    bool ReadString(const std::string& name, std::string& text) const;
    // Reads any value of at most 512 bytes as the little-endian sum of its bytes.
    bool ReadDword(const std::string& name, uint32_t& value) const;

    // Only OpenSettingsKey constructs; the token keeps the constructor usable by make_unique.
    class Token {
        friend class CLoadReg;
        Token() = default;
    };
    CLoadReg(Token, platform::RegistryStore store, std::string path);

  private:
    platform::RegistryStore store_;
    std::string path_;
    bool open_ = false;
};

}  // namespace orvane::app
