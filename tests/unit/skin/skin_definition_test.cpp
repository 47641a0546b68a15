/*
 * Tests SkinDefinition, which parses INI-style skin text. NumberedEntries reads the numbered keys
 * of a section. Buttons, Texts, Trackbars and the hook accessors split each entry's comma fields
 * into their structs. FromFile reads the same text from disk and returns nothing for a missing
 * file.
 */
#include <gtest/gtest.h>

#include "skin/skin_definition.h"
#include "support/temp_dir.h"

using namespace orvane::skin;

TEST(SkinDefinition, EntryCountIsTheNumberOfKeysWhateverTheirNames) {
    // The key count sets how many numbers are tried. With three keys, numbers 1 to 3 are looked
    // up: 1 and 2 are found, 3 is absent, and 5 is never reached.
    const SkinDefinition gaps("[BUTTONINFO]\n1=a\n2=b\n5=e\n");
    const auto first = gaps.NumberedEntries("BUTTONINFO");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].number, 1);
    EXPECT_EQ(first[1].number, 2);

    // Five keys, two of them named, so numbers 1 to 5 are tried, and entries 1 to 3 are found.
    const SkinDefinition named("[TEXTINFO]\nA=x\nB=y\n1=one\n2=two\n3=three\n");
    const auto second = named.NumberedEntries("TEXTINFO");
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[2].value, "three");

    // An empty value is skipped, so only entry 2 comes back.
    const SkinDefinition empty_entry("[TEXTINFO]\n1=\n2=two\n");
    const auto third = empty_entry.NumberedEntries("TEXTINFO");
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].number, 2);
    EXPECT_TRUE(SkinDefinition("").NumberedEntries("TEXTINFO").empty());
}

TEST(SkinDefinition, ToggleButtonEntry) {
    const SkinDefinition def(
        "[BUTTONINFO]\n1=CALL, 10, 20, 30, 40, BUTTON_CALL, T\n"
        "2=DIAL,1,2,3,4,KEY\n");
    const auto buttons = def.Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].name, "CALL");
    // Fields give x, y, width, height: 10, 20, 30, 40 becomes right 40 and bottom 60.
    EXPECT_EQ(buttons[0].rect, (SkinRect{10, 20, 40, 60}));
    EXPECT_EQ(buttons[0].labelKey, "BUTTON_CALL");
    EXPECT_TRUE(buttons[0].toggle);
    // Missing toggle field: the splitter repeats "KEY", which is not "T".
    EXPECT_FALSE(buttons[1].toggle);
}

TEST(SkinDefinition, TextEntryFlagsAndFontFace) {
    const std::string face(40, 'F');
    // Field spaces after commas are trimmed. "CENTER" gives Center while "center" falls back to
    // Left, so alignment is case-sensitive. The 40-character font face is cut to 31. The rect 1,
    // 2, 3, 4 becomes right 4 and bottom 6.
    const SkinDefinition def(
        "[TEXTINFO]\n1=STATUS, Verdana, TRUE, False, CENTER, -12, 255, 1, 2, 3, 4, Hello, X\n"
        "2=S2, " +
        face + ", FALSE, TRUE, center, 14, 0, 0, 0, 10, 10, t, e\n");
    const auto texts = def.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].bold);
    EXPECT_TRUE(texts[0].italic);
    EXPECT_EQ(texts[0].align, SkinAlign::Center);
    EXPECT_EQ(texts[0].fontHeight, -12);
    EXPECT_EQ(texts[0].textColor, 255u);
    EXPECT_EQ(texts[0].rect, (SkinRect{1, 2, 4, 6}));
    EXPECT_EQ(texts[0].text, "Hello");
    EXPECT_EQ(texts[0].extra, "X");
    EXPECT_FALSE(texts[1].bold);
    EXPECT_FALSE(texts[1].italic);
    EXPECT_EQ(texts[1].align, SkinAlign::Left);
    EXPECT_EQ(texts[1].fontFace.size(), 31u);
}

TEST(SkinDefinition, TrackbarOrientationIsUpperCaseH) {
    // Only an upper-case 'H' makes a bar horizontal; 'h' leaves it vertical.
    const SkinDefinition def(
        "[TRACKBARINFO]\n1=TRACKBAR_SP,t.bmp,ta.bmp,0,0,20,100,h,30,0\n"
        "2=TRACKBAR_MIC,t.bmp,ta.bmp,0,0,100,20,H,70,0\n");
    const auto bars = def.Trackbars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FALSE(bars[0].horizontal);
    EXPECT_EQ(bars[0].position, 30);
    EXPECT_TRUE(bars[1].horizontal);
    EXPECT_EQ(bars[1].thumbImage, "t.bmp");
}

TEST(SkinDefinition, HookEntriesKeepTheirFields) {
    // Hook entries keep most fields as plain strings, but four of them form a rect: 5, 6, 7, 8
    // becomes right 12 and bottom 14. Menu(2) reads MENUINFO2, so Menu(1) is empty. IpVector drops
    // its empty items.
    const SkinDefinition def(
        "[PHONENUMBERINFO]\n1=NUM,a,b,c,d,16777215,5,6,7,8,f,0\n"
        "[CONTROLSINFO]\n1=LIST,a,b,c,d,e,f,1,2,3,4,g,h\n"
        "[MENUINFO2]\n1=M,-,0,0\n2=M,ITEM,3,23\n"
        "[CHECKBOXINFO]\n1=a,b,1,2,3,4,TRUE\n"
        "[PROGRESSINFO]\n1=VOL,Volume,0,0,10,100,H\n"
        "[IPADDRESSINFO]\nIpVector=1.2.3.4,,5.6.7.8,\n");
    const auto phone = def.PhoneNumbers();
    ASSERT_EQ(phone.size(), 1u);
    EXPECT_EQ(phone[0].e, "16777215");
    EXPECT_EQ(phone[0].rect, (SkinRect{5, 6, 12, 14}));
    EXPECT_EQ(phone[0].g, "0");
    const auto controls = def.Controls();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].d, "d");
    EXPECT_EQ(controls[0].h, "h");
    const auto menu = def.Menu(2);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].position, 0);
    EXPECT_EQ(menu[0].field2, "-");
    EXPECT_EQ(menu[1].field4, "23");
    EXPECT_TRUE(def.Menu(1).empty());
    const auto boxes = def.CheckBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].position, 0);
    EXPECT_EQ(boxes[0].c, "TRUE");
    const auto bars = def.ProgressBars();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_TRUE(bars[0].byHeight);
    EXPECT_EQ(bars[0].tooltip, "Volume");
    EXPECT_EQ(def.IpAddresses(), (std::vector<std::string>{"1.2.3.4", "5.6.7.8"}));
}

TEST(SkinDefinition, ScreenKeysAndMissingFile) {
    orvane::test::TempDir dir;
    // CR LF line ends and spaces around '=' are both handled. A key that is absent, such as Over,
    // reads as an empty string.
    orvane::test::writeFile(dir.path() / "skin.ini",
                            "[Screen]\r\nMain=main.png\r\nMask = mask.png\r\n");
    const auto def = SkinDefinition::FromFile(dir.path() / "skin.ini");
    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(def->Screen().main, "main.png");
    EXPECT_EQ(def->Screen().mask, "mask.png");
    EXPECT_EQ(def->Screen().over, "");
    EXPECT_FALSE(SkinDefinition::FromFile(dir.path() / "none.ini").has_value());
}
