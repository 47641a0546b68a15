#include "app/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace orvane::app {

std::string InstanceLockName() {
    // Assembled from character codes so the name is not a searchable literal of the binary.
    static constexpr std::array<char, 30> kCodes = {
        79, 114, 118, 97,  110, 101, 83, 111, 102, 116, 112, 104, 111, 110, 101,
        73, 110, 115, 116, 97,  110, 99, 101, 71,  117, 97,  114, 100, 48,  49};
    return std::string(kCodes.begin(), kCodes.end());
}

std::filesystem::path InstanceLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') {
        return runtime;
    }
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temp;
}

InstanceGuard::~InstanceGuard() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int InstanceGuard::IsAnotherInstanceRunning() {
    if (fd_ >= 0) {
        return 0;
    }
    const auto file = folder_ / (InstanceLockName() + ".lock");
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // A lock file we may not open belongs to someone else, as a mutex we may not open does.
        return errno == EACCES || errno == ELOOP ? 1 : 0;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 1;
    }
    fd_ = fd;
    return 0;
}

}  // namespace orvane::app
