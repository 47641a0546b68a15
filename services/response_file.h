#pragma once
// Response files of the service exchanges: created private to the user, and removed when the
// handler that reads them is done.

#include <filesystem>

namespace orvane::services {

// Opens the file for writing, creating or emptying it (or, with `append`, writing at its end)
// with mode 0600 and never following a symbolic link; a missing folder is created with mode
// 0700. Returns the descriptor, or -1.
int CreatePrivateFile(const std::filesystem::path& file, bool append = false);

// Deletes the file when it goes out of scope, whatever path the handler took.
class ResponseFileGuard final {
  public:
    explicit ResponseFileGuard(std::filesystem::path file) : file_(std::move(file)) {}
    ~ResponseFileGuard();
    ResponseFileGuard(const ResponseFileGuard&) = delete;
    ResponseFileGuard& operator=(const ResponseFileGuard&) = delete;

  private:
    std::filesystem::path file_;
};

}  // namespace orvane::services
