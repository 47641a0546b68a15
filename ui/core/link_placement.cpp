/*
 * Parses the login answer's link placement list into a map keyed by link number, then works out
 * the rectangle a link's web page window opens at. The work is split into separate steps. Items
 * are split on ';', each item's link number is read, its rectangle is read from comma fields, and
 * its keyword is matched. WebPageRect looks the link up, computes in 64-bit arithmetic against the
 * main window and the screen less the taskbar allowance, and saturates each result into int.
 */
#include "ui/core/link_placement.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace orvane::ui {
namespace {

// The space kept free for the taskbar below a web page window.
constexpr int kTaskbarAllowance = 25;

// Saturates to the int range instead of wrapping, so oversized sums from the list become INT_MIN
// or INT_MAX.
int Clamp(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// A leading decimal integer as atol reads it; 0 when there is none or it does not fit.
long LeadingNumber(std::string_view text) {
    // std::from_chars rejects leading blanks and a '+' sign, so these are stripped first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    long value = 0;
    // A leading '-' is still accepted. Trailing text after the digits is ignored, and an
    // out-of-range value fails with an error, giving 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

// Matching is exact and case-sensitive; any other text, including trailing blanks, gives 0.
int PlacementOf(std::string_view keyword) {
    constexpr std::pair<std::string_view, int> kKeywords[] = {
        {"POS", 1}, {"CENTER", 2}, {"LEFT", 3}, {"RIGHT", 4}, {"TOP", 5}, {"BOTTOM", 6}};
    for (const auto& [word, placement] : kKeywords) {
        if (keyword == word) {
            return placement;
        }
    }
    return 0;
}

// Returns nothing unless the item has two spaces. For example, "7 10,20,300,200 CENTER" gives the
// rectangle text "10,20,300,200" and the keyword "CENTER".
std::optional<CLink> ParseItem(std::string_view item) {
    const auto first = item.find(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto second = item.find(' ', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    // The rectangle is the text between the first and second spaces; everything after the second
    // space is the keyword.
    std::string_view rect = item.substr(first + 1, second - first - 1);
    int64_t values[4] = {};
    // Missing fields become 0 because the remaining text turns empty and LeadingNumber of an empty
    // view is 0.
    for (int64_t& value : values) {
        const auto comma = rect.find(',');
        value = LeadingNumber(rect.substr(0, comma));
        rect = comma == std::string_view::npos ? std::string_view() : rect.substr(comma + 1);
    }
    CLink link;
    link.placement = PlacementOf(item.substr(second + 1));
    link.left = Clamp(values[0]);
    link.top = Clamp(values[1]);
    // Width and height are added in 64 bits before clamping. The example gives left 10, top 20,
    // right 310 and bottom 220.
    link.right = Clamp(values[0] + values[2]);
    link.bottom = Clamp(values[1] + values[3]);
    return link;
}

}  // namespace

// An empty list or a trailing ';' yields an empty item, which has no spaces and is skipped.
LinkPlacements ParseLinkPlacements(std::string_view list) {
    LinkPlacements links;
    while (true) {
        const auto end = list.find(';');
        const std::string_view item = list.substr(0, end);
        if (auto link = ParseItem(item)) {
            // The key is the number re-rendered in decimal, so "07" is stored as "7" and an item
            // without a number is stored as "0".
            links[std::to_string(LeadingNumber(item))] = *link;
        }
        if (end == std::string_view::npos) {
            return links;
        }
        list.remove_prefix(end + 1);
    }
}

WindowRect WebPageRect(const LinkPlacements& links, long link, const WindowRect& main_window,
                       int screen_width, int screen_height) {
    const int64_t W = screen_width;
    // The usable height is the screen less the allowance. For example, 780 gives 755.
    const int64_t H = int64_t{screen_height} - kTaskbarAllowance;
    const auto found = links.find(std::to_string(link));
    // Both a missing link and the keyword value 0 fall back to the full usable screen.
    if (found == links.end() || found->second.placement < 1 || found->second.placement > 6) {
        return {0, 0, Clamp(W), Clamp(H)};
    }
    // Wide arithmetic throughout: the numbers come from the provider's answer.
    const CLink& item = found->second;
    // Only the item's size is used by placements 2 to 6; its position matters only for placement
    // 1.
    const int64_t w = int64_t{item.right} - item.left;
    const int64_t h = int64_t{item.bottom} - item.top;
    const int64_t mx = main_window.x;
    const int64_t my = main_window.y;
    const int64_t m_right = mx + main_window.width;
    const int64_t m_bottom = my + main_window.height;
    const auto rect = [&](int64_t x, int64_t y) {
        return WindowRect{Clamp(x), Clamp(y), Clamp(w), Clamp(h)};
    };
    // Beside the main window: its top, lifted so the window ends at the usable bottom.
    const int64_t beside_y = my + h > H ? H - h : my;
    // Above or below: centred on the main window, kept on the screen.
    int64_t centred_x = std::max<int64_t>(0, mx + main_window.width / 2 - w / 2);
    // Pulled back so the right edge stays on the screen. For example, with main x 100 and width
    // 400 and a page width of 300, centred_x is 100+200-150, which is 150.
    if (centred_x + w > W) {
        centred_x = W - w;
    }
    switch (item.placement) {
        case 1:
            return rect(item.left, item.top);
        case 2:
            // Centred on the usable screen rather than on the main window.
            return rect((W - w) / 2, (H - h) / 2);
        case 3:
            // To the left of the main window, stopping at the screen's left edge.
            return rect(std::max<int64_t>(0, mx - w), beside_y);
        case 4:
            // To the right of the main window. For example, with a main window ending at 500 and a
            // width of 300, the page sits at 500 on a screen 1280 wide, but at 400 on a screen 700
            // wide.
            return rect(m_right + w > W ? W - w : m_right, beside_y);
        case 5:
            return rect(centred_x, std::max<int64_t>(0, my - h));
        // Only placement 6 reaches here, because values outside 1 to 6 returned earlier.
        default:
            return rect(centred_x, m_bottom + h > H ? H - h : m_bottom);
    }
}

}  // namespace orvane::ui
