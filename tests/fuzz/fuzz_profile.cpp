// Arbitrary bytes as a skin profile file: reading a value or listing keys must stay bounded.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/profile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::app;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string value = ProfileStringFromText(text, "BROWSEINFO", "xml_url", "d");
    size_t listed = 0;
    for (const auto& key : ProfileKeysFromText(text, "APPNAMES")) {
        listed += key.size() + 1;
    }
    if (value.size() > 4 * kProfileValueChars || listed > kProfileKeyListChars) {
        std::abort();
    }
    return 0;
}
