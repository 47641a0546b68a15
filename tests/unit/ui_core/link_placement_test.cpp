/*
 * Checks how ParseLinkPlacements reads a semicolon-separated list of "id x,y,w,h KEYWORD" items,
 * and how WebPageRect places the chosen item against the main window inside a work area of 1280 by
 * 1024 - 25 = 999, falling back to that whole area.
 */
#include "ui/core/link_placement.h"

#include <gtest/gtest.h>

namespace orvane::ui {
namespace {

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;
// Its right edge, 1000 + 280, sits exactly on the screen's right edge.
const WindowRect kMainAtRightEdge{1000, 100, 280, 500};

WindowRect Open(const std::string& list, long link, WindowRect main = kMainAtRightEdge) {
    return WebPageRect(ParseLinkPlacements(list), link, main, kScreenW, kScreenH);
}

TEST(LinkPlacementTest, PosItemOpensAtItsRectangleAndLowerCaseFallsBackToTheWholeScreen) {
    EXPECT_EQ(Open("7 100,50,300,200 POS", 7), (WindowRect{100, 50, 300, 200}));
    // Keywords are case-sensitive: lower-case "pos" is not recognised, so the whole work area is
    // used.
    EXPECT_EQ(Open("7 100,50,300,200 pos", 7), (WindowRect{0, 0, kScreenW, kScreenH - 25}));
}

TEST(LinkPlacementTest, RightOfAMainWindowAtTheScreenEdgeIsPushedBackOntoTheScreen) {
    const WindowRect r = Open("4 0,0,400,300 RIGHT", 4);
    EXPECT_EQ(r.right(), kScreenW);
    // RIGHT would start at the main window's right edge, 1280, so it is moved back to 1280 - 400 =
    // 880 and keeps the main window's top of 100.
    EXPECT_EQ(r, (WindowRect{kScreenW - 400, 100, 400, 300}));
    // With room to the right it sits against the main window.
    EXPECT_EQ(Open("4 0,0,400,300 RIGHT", 4, {100, 100, 280, 500}),
              (WindowRect{380, 100, 400, 300}));
}

TEST(LinkPlacementTest, EveryKeywordPlacesTheItemsSize) {
    const WindowRect main{500, 900, 200, 100};
    const std::string list =
        "2 0,0,400,300 CENTER;3 0,0,600,300 LEFT;5 0,0,400,950 TOP;6 0,0,400,300 BOTTOM";
    // CENTER ignores the main window and centres in the work area: (1280 - 400) / 2 = 440 and (999
    // - 300) / 2 = 349 with integer division.
    EXPECT_EQ(Open(list, 2, main), (WindowRect{440, 349, 400, 300}));
    // LEFT would start at 500 - 600 = -100 and is clamped to 0; a top of 900 leaves no room for
    // 300 rows, so y becomes 999 - 300.
    EXPECT_EQ(Open(list, 3, main), (WindowRect{0, 999 - 300, 600, 300}));
    // TOP centres on the main window's middle, 600 - 400 / 2 = 400, and its y of 900 - 950 is
    // clamped to 0.
    EXPECT_EQ(Open(list, 5, main), (WindowRect{400, 0, 400, 950}));
    EXPECT_EQ(Open(list, 6, main), (WindowRect{400, 999 - 300, 400, 300}));
}

TEST(LinkPlacementTest, MissingLinksAndMalformedItemsFillTheScreen) {
    const WindowRect whole{0, 0, kScreenW, kScreenH - 25};
    // These are an empty list, a missing keyword, empty items, text that is not numbers, an id run
    // into the rectangle and a different id.
    const char* lists[] = {"",      "7 100,50,300,200",    "7;;;",
                           "x y z", "7100,50,300,200 POS", "8 1,2,3,4 POS"};
    for (const char* list : lists) {
        EXPECT_EQ(Open(list, 7), whole) << list;
    }
    // The text after the last ";" is an item too; a later item replaces an earlier one.
    EXPECT_EQ(Open("1 1,1,1,1 POS;7 1,2,3,4 POS;7 5,6,7,8 POS", 7), (WindowRect{5, 6, 7, 8}));
    // Huge numbers neither overflow nor crash.
    EXPECT_EQ(Open("7 -2147483648,0,2147483647,99999999999999999999 RIGHT", 7).width, 2147483647);
    // Where x alone is already the int maximum, the width comes back as 0.
    EXPECT_EQ(Open("7 2147483647,5,2147483647,1 POS", 7), (WindowRect{2147483647, 5, 0, 1}));
}

}  // namespace
}  // namespace orvane::ui
