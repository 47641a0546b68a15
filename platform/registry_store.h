#pragma once
// The registry: one hive kept as one .reg text file in the user's config folder.
//
// Every operation reads the file afresh under an exclusive lock and writes changes back
// atomically (temporary file, then rename) with mode 0600, so two running copies never lose
// each other's writes and a crash never leaves half a file. A damaged file is moved aside,
// reported once, and the hive starts empty: the user's data is never silently written over.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reg_file.h"

namespace orvane::platform {

enum class Hive { CurrentUser, ClassesRoot };

const char* hiveRootName(Hive hive);

class RegistryStore final {
  public:
    // Receives the one-line report of a damaged hive file.
    using DamageReporter = std::function<void(const std::string& message)>;

    RegistryStore(Hive hive, std::filesystem::path file, DamageReporter reporter = {});
    // The hive of the current user's config folder (XDG_CONFIG_HOME/orvane/registry).
    static RegistryStore forUser(Hive hive, DamageReporter reporter = {});

    Hive hive() const { return hive_; }
    const std::filesystem::path& file() const { return file_; }

    // Creates the key (and its parents) when missing. `created` tells whether it was new.
    bool createKey(std::string_view path, bool* created = nullptr);
    bool keyExists(std::string_view path) const;
    // Removes the key and everything below it.
    bool deleteKeyTree(std::string_view path);

    std::optional<RegValue> queryValue(std::string_view path, std::string_view name) const;
    // Fails when the key does not exist or the name holds a control character.
    bool setValue(std::string_view path, std::string_view name, const RegValue& value);
    bool deleteValue(std::string_view path, std::string_view name);
    std::vector<std::string> valueNames(std::string_view path) const;

    // Merges registry export text (keys under this hive's root) into the hive.
    bool importText(std::string_view reg_text, std::string* error = nullptr);

  private:
    // Runs `change` on the hive under the lock; writes the file back when it returns true.
    bool modify(const std::function<bool(RegHive&)>& change);
    // Runs `read` on the hive under the lock.
    void inspect(const std::function<void(const RegHive&)>& read) const;
    std::optional<RegHive> loadLocked() const;

    Hive hive_;
    std::filesystem::path file_;
    DamageReporter reporter_;
};

}  // namespace orvane::platform
