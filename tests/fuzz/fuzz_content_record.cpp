// Arbitrary bytes as a deciphered content record: the fields stay within their limits and a
// file name that passes the check never leaves the user's folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/content_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::services;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ContentRecord record = ParseContentRecord(text);
    for (const std::string& kept : record.kept) {
        if (kept.size() > kContentFieldLimit) {
            std::abort();
        }
    }
    if (record.address.size() + record.fileName.size() > kContentLineLimit) {
        std::abort();
    }
    if (!record.fileName.empty() && static_cast<unsigned char>(record.fileName.back()) < 0x20) {
        std::abort();
    }
    if (IsPlainFileName(record.fileName)) {
        const auto folder = UserContentFolder("/base", "user");
        const auto file = (*folder / record.fileName).lexically_normal();
        if (file.parent_path() != *folder) {
            std::abort();
        }
    }
    ParseContentNotice(text);
    return 0;
}
