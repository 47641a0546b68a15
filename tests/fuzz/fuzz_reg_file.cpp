// Feeds arbitrary bytes to the registry hive reader; whatever it accepts must write back to text
// that reads again to the same hive.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::platform;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    RegHive hive;
    hive.rootName = "HKEY_CURRENT_USER";
    if (!parseRegText(text, hive, false).ok) {
        return 0;
    }
    const std::string written = serializeRegHive(hive);
    RegHive again;
    again.rootName = hive.rootName;
    if (!parseRegText(written, again, true).ok || serializeRegHive(again) != written) {
        std::abort();
    }
    return 0;
}
