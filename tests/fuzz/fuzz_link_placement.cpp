// Feeds arbitrary link lists of a login answer to the placement reader: every placement it
// keeps is one of the six, and the window rectangle of any link is computed without overflow.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/core/link_placement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::ui;
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const LinkPlacements links = ParseLinkPlacements(list);
    for (const auto& [key, link] : links) {
        if (link.placement < 0 || link.placement > 6) {
            std::abort();
        }
        const long number = std::strtol(key.c_str(), nullptr, 10);
        const WindowRect r = WebPageRect(links, number, {1000, 100, 280, 500}, 1280, 1024);
        if (link.placement == 0 && (r.width != 1280 || r.height != 999)) {
            std::abort();
        }
    }
    return 0;
}
