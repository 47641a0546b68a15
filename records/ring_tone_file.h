#pragma once
// The record of downloaded ring tones: the user's ring-tone file gets the local path of every
// ring tone downloaded from the service, oldest first. Nothing in the program reads it back.

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::records {

class RingToneFile final {
  public:
    struct Config {
        std::filesystem::path dataDir;  // where downloads are stored, and this file
        std::string userId;             // the user ID of the settings
    };

    explicit RingToneFile(Config config);

    // Where the download of `address` is stored: the data folder and the part of the address
    // after its last "/" (the whole address when it has none).
    std::filesystem::path LocalPath(const std::string& address) const;

    // Records the download of `address`. False, with nothing written, for an empty address or
    // when the file cannot be opened.
    bool Add(const std::string& address) const;

    const std::optional<std::filesystem::path>& Path() const { return path_; }

  private:
    std::filesystem::path dataDir_;
    std::optional<std::filesystem::path> path_;
};

}  // namespace orvane::records
