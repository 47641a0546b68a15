/*
 * Builds the per-user content folder name byte by byte from the user ID, without touching the
 * filesystem.
 */
#include "services/content_folder.h"

namespace orvane::services {

std::optional<std::string> ContentFolderName(std::string_view user_id) {
    if (user_id.empty() || user_id.size() > kMaxContentUserIdBytes) {
        return std::nullopt;
    }
    std::string name;
    name.reserve(user_id.size() * 2);
    for (char byte : user_id) {
        const unsigned code = static_cast<unsigned char>(byte) + 64u;
        // Codes 0x80 to 0x13F take the two-byte UTF-8 form: byte 0xC0 gives code 0x100, written as
        // 0xC4 0x80.
        if (code < 0x80) {
            name.push_back(static_cast<char>(code));
        } else {
            name.push_back(static_cast<char>(0xC0 | (code >> 6)));
            name.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return name;
}

}  // namespace orvane::services
