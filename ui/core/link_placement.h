#pragma once
// Where a web page window opens: the link placement list of the login answer ("<link>
// <x>,<y>,<width>,<height> <keyword>" items separated by ";") and the window rectangle it gives.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::ui {

// Placements: 1 at the item's rectangle, 2 centred, 3 left of, 4 right of, 5 above and 6 below
// the main window; 0 for an unknown keyword.
struct CLink {
    int placement = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Keyed by the decimal text of the link number.
using LinkPlacements = std::map<std::string, CLink>;

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const WindowRect&) const = default;
};

// Reads the whole list; items without both spaces are skipped, later items replace earlier ones.
LinkPlacements ParseLinkPlacements(std::string_view list);

// The web page window for `link`: the screen less 25 pixels of height when the link has no
// placement, otherwise the item's size placed as its keyword says.
WindowRect WebPageRect(const LinkPlacements& links, long link, const WindowRect& main_window,
                       int screen_width, int screen_height);

}  // namespace orvane::ui
