/*
 * Tests the helpers that read single skin fields. SkinFieldSplitter hands out comma-separated
 * fields one at a time. ParseSkinInt, TakeSkinRect, ParseSkinColor and SkinFlagIs turn one field
 * into a number, a rectangle, a colour or a flag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/skin_fields.h"

using namespace orvane::skin;

namespace {

// Calls Next count times, on purpose past the last field, to show what the splitter returns then.
std::vector<std::string> Split(std::string_view value, int count) {
    SkinFieldSplitter splitter(value);
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i) {
        fields.push_back(splitter.Next());
    }
    return fields;
}

}  // namespace

TEST(SkinFieldSplitter, TakesFieldsAndTrimsOnlyTheRestAfterEachComma) {
    struct Case {
        const char* value;
        int count;
        std::vector<std::string> fields;
    } cases[] = {
        {"CALL, 10,20 , 30", 4, {"CALL", "10", "20 ", "30"}},
        {"a ,  b  ,c", 3, {"a ", "b  ", "c"}},
        {"a,,c", 3, {"a", "", "c"}},
        {"only", 3, {"only", "only", "only"}},
        {"x,last rest", 4, {"x", "last rest", "last rest", "last rest"}},
        {"", 2, {"", ""}},
        {"a,  ", 3, {"a", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(c.value, c.count), c.fields) << c.value;
    }
}

TEST(SkinFieldSplitter, CutsValuesAt511Characters) {
    // The value is cut to 511 characters before splitting. "name," uses 5 of them, leaving 506 for
    // the second field.
    const std::string value = "name," + std::string(600, 'x');
    SkinFieldSplitter splitter(value);
    EXPECT_EQ(splitter.Next(), "name");
    EXPECT_EQ(splitter.Next().size(), 511u - 5u);
}

TEST(SkinFields, IntegersReadLikeAtoi) {
    struct Case {
        const char* field;
        int value;
    } cases[] = {{"42", 42},
                 {"  17", 17},
                 {"-5", -5},
                 {"+8", 8},
                 {"12px", 12},
                 {"abc", 0},
                 {"", 0},
                 {"3 4", 3},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseSkinInt(c.field), c.value) << c.field;
    }
}

TEST(SkinFields, RectangleIsPositionAndSize) {
    SkinFieldSplitter f("10, 20, 30, 40");
    EXPECT_EQ(TakeSkinRect(f), (SkinRect{10, 20, 40, 60}));
    // The right edge is left plus width: 2147483647 + 10 stays at 2147483647 instead of wrapping.
    // The non-numeric height reads as 0, so bottom equals top, 0.
    SkinFieldSplitter huge("2147483647,0,10,x");
    const SkinRect r = TakeSkinRect(huge);
    EXPECT_EQ(r.right, 2147483647);
    EXPECT_EQ(r.bottom, 0);
}

TEST(SkinFields, ColourIsAColourReference) {
    // Red sits in the low byte and blue in the third.
    const SkinColor c = ParseSkinColor("7755084");  // 0x76554C
    EXPECT_EQ(SkinColorRed(c), 0x4C);
    EXPECT_EQ(SkinColorGreen(c), 0x55);
    EXPECT_EQ(SkinColorBlue(c), 0x76);
}

TEST(SkinFields, FlagsLookAtTheFirstCharacterOnly) {
    // Only the first character is compared, case-sensitively; an empty field is never a match.
    EXPECT_TRUE(SkinFlagIs("TRUE", 'T'));
    EXPECT_TRUE(SkinFlagIs("T", 'T'));
    EXPECT_FALSE(SkinFlagIs("true", 'T'));
    EXPECT_FALSE(SkinFlagIs("", 'T'));
    EXPECT_TRUE(SkinFlagIs("False", 'F'));
    EXPECT_FALSE(SkinFlagIs("h", 'H'));
}
