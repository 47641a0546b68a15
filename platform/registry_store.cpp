/*
 * Keeps one hive in one .reg file, and each public operation runs a full cycle: take the exclusive
 * lock, read and parse the whole file, then read from the hive or change it. modify and inspect
 * carry that cycle, and each public operation hands a lambda to one of them, so no hive is kept
 * between calls. loadLocked turns a missing file into an empty hive, and a file that fails to
 * parse (one without the end marker included) into a copy moved aside plus an empty hive. When
 * that move fails it refuses instead. Changes are written to a ".tmp" sibling that is synced and
 * then renamed over the file.
 */
#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/folders.h"

namespace fs = std::filesystem;

namespace orvane::platform {
namespace {

// Holds an exclusive lock on the hive's lock file for its lifetime. The lock file is separate
// from the hive file because the hive file is replaced by rename on every write.
class HiveLock final {
  public:
    // When the directory or lock file cannot be made, or flock fails for any reason other than
    // EINTR, held() stays false and callers give up.
    explicit HiveLock(const fs::path& hive_file) {
        if (!ensurePrivateDirectory(hive_file.parent_path())) {
            return;
        }
        const fs::path lock_path = hive_file.string() + ".lock";
        fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            return;
        }
        // flock blocks until another holder releases, and is retried when a signal interrupts the
        // wait.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// write may accept fewer bytes than asked, so the loop continues from `done`. A zero return counts
// as failure so the loop cannot spin.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeAtomically(const fs::path& file, const std::string& bytes) {
    const fs::path temp = file.string() + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // O_CREAT's mode applies only when the file is created, so fchmod forces 0600 on a leftover
    // ".tmp". fsync puts the data on disk before the rename makes it visible.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    // On any failure the temporary file is removed and the previous hive file stays as it was.
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the directory makes the rename itself durable. Failure here is ignored because the
    // file has already been replaced.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

fs::path damagedName(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    fs::path candidate = file.string() + ".damaged-" + stamp;
    // Appends "-2", "-3" and so on while the name exists, so an earlier copy moved aside in the
    // same second is not overwritten.
    for (int n = 2; fs::exists(candidate); ++n) {
        candidate = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    return candidate;
}

// Value names are written quoted on one line, so bytes below 0x20, such as a newline, would break
// reading the file back.
bool validName(std::string_view name) {
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

const char* hiveRootName(Hive hive) {
    // Any value other than CurrentUser maps to the classes root.
    return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_CLASSES_ROOT";
}

RegistryStore::RegistryStore(Hive hive, fs::path file, DamageReporter reporter)
    : hive_(hive), file_(std::move(file)), reporter_(std::move(reporter)) {
    // Without a reporter, damage reports go to stderr.
    if (!reporter_) {
        reporter_ = [](const std::string& message) {
            std::fprintf(stderr, "orvane: %s\n", message.c_str());
        };
    }
}

RegistryStore RegistryStore::forUser(Hive hive, DamageReporter reporter) {
    const fs::path dir = Folders::forThisProcess().configDir() / "registry";
    return RegistryStore(hive, dir / (std::string(hiveRootName(hive)) + ".reg"),
                         std::move(reporter));
}

// Must run while the HiveLock is held, as modify and inspect ensure.
std::optional<RegHive> RegistryStore::loadLocked() const {
    RegHive hive;
    hive.rootName = hiveRootName(hive_);
    std::ifstream in(file_, std::ios::binary);
    // Any failure to open the file yields an empty hive.
    if (!in) {
        return hive;  // no file yet: an empty hive
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    // The end marker is required, so a file cut short during a write counts as damaged.
    RegParseResult parsed = parseRegText(text, hive, true);
    if (parsed.ok) {
        return hive;
    }
    const fs::path aside = damagedName(file_);
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec) {
        // Keep refusing to write rather than overwrite a file we could not move aside.
        reporter_("the settings file " + file_.string() + " is damaged (line " +
                  std::to_string(parsed.errorLine) + ": " + parsed.error +
                  ") and could not be moved aside; settings are not saved");
        return std::nullopt;
    }
    reporter_("the settings file " + file_.string() + " is damaged (line " +
              std::to_string(parsed.errorLine) + ": " + parsed.error + "); it was kept as " +
              aside.string() + " and the default settings are used");
    // A fresh hive is used because the failed parse may have partly filled `hive`.
    RegHive fresh;
    fresh.rootName = hiveRootName(hive_);
    return fresh;
}

bool RegistryStore::modify(const std::function<bool(RegHive&)>& change) {
    HiveLock lock(file_);
    if (!lock.held()) {
        return false;
    }
    std::optional<RegHive> hive = loadLocked();
    // A change that returns false skips the write. That covers both failures and operations that
    // found nothing to change.
    if (!hive || !change(*hive)) {
        return false;
    }
    return writeAtomically(file_, serializeRegHive(*hive));
}

void RegistryStore::inspect(const std::function<void(const RegHive&)>& read) const {
    HiveLock lock(file_);
    // On lock failure, or a damaged file that could not be moved, `read` never runs, so callers
    // return their initial values: false, nullopt or an empty list.
    if (!lock.held()) {
        return;
    }
    if (std::optional<RegHive> hive = loadLocked()) {
        read(*hive);
    }
}

bool RegistryStore::createKey(std::string_view path, bool* created) {
    bool is_new = false;
    bool ok = modify([&](RegHive& hive) {
        is_new = hive.findKey(path) == nullptr;
        hive.createKey(path);
        return true;
    });
    // `created` is true only when the key was absent and the write succeeded. The file is
    // rewritten even when the key already existed.
    if (created != nullptr) {
        *created = ok && is_new;
    }
    return ok;
}

bool RegistryStore::keyExists(std::string_view path) const {
    bool exists = false;
    inspect([&](const RegHive& hive) { exists = hive.hasKeyOrDescendant(path); });
    return exists;
}

bool RegistryStore::deleteKeyTree(std::string_view path) {
    // Returns false without rewriting the file when nothing was removed.
    return modify([&](RegHive& hive) { return hive.removeTree(path); });
}

std::optional<RegValue> RegistryStore::queryValue(std::string_view path,
                                                  std::string_view name) const {
    std::optional<RegValue> value;
    inspect([&](const RegHive& hive) {
        if (const RegKey* key = hive.findKey(path)) {
            auto it = key->values.find(lowerAscii(name));
            if (it != key->values.end()) {
                value = it->second.second;
            }
        }
    });
    return value;
}

bool RegistryStore::setValue(std::string_view path, std::string_view name, const RegValue& value) {
    if (!validName(name)) {
        return false;
    }
    return modify([&](RegHive& hive) {
        RegKey* key = hive.findKey(path);
        if (key == nullptr) {
            // A missing key is not created, so setValue fails and nothing is written.
            return false;
        }
        auto& slot = key->values[lowerAscii(name)];
        // An existing value keeps its first spelling. A new slot starts with an empty name and
        // takes `name`.
        if (slot.first.empty()) {
            slot.first = name;
        }
        slot.second = value;
        return true;
    });
}

bool RegistryStore::deleteValue(std::string_view path, std::string_view name) {
    return modify([&](RegHive& hive) {
        RegKey* key = hive.findKey(path);
        return key != nullptr && key->values.erase(lowerAscii(name)) > 0;
    });
}

std::vector<std::string> RegistryStore::valueNames(std::string_view path) const {
    std::vector<std::string> names;
    inspect([&](const RegHive& hive) {
        if (const RegKey* key = hive.findKey(path)) {
            // Names come out in lower-cased order but with their stored spelling.
            for (const auto& [lower, entry] : key->values) {
                names.push_back(entry.first);
            }
        }
    });
    return names;
}

bool RegistryStore::importText(std::string_view reg_text, std::string* error) {
    return modify([&](RegHive& hive) {
        // Parsing into a copy means a failed import leaves the stored hive unchanged, since
        // parseRegText keeps the lines applied before an error. The end marker is not required
        // here.
        RegHive merged = hive;
        RegParseResult parsed = parseRegText(reg_text, merged, false);
        if (!parsed.ok) {
            if (error != nullptr) {
                *error = "line " + std::to_string(parsed.errorLine) + ": " + parsed.error;
            }
            return false;
        }
        hive = std::move(merged);
        return true;
    });
}

}  // namespace orvane::platform
