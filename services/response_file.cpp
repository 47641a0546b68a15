#include "services/response_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::services {

int CreatePrivateFile(const std::filesystem::path& file, bool append) {
    // On a first run the user's data folder does not exist yet; it is made private to the user.
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::exists(folder, ec) &&
        std::filesystem::create_directories(folder, ec)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    }
    const int fd =
        ::open(file.c_str(),
               O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return -1;
    }
    // An older file of the same name may have been made with wider rights.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ResponseFileGuard::~ResponseFileGuard() {
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

}  // namespace orvane::services
