/*
 * Tests the profile reader on text, and the branding profile built from a skin file: section and
 * key lookup, bounds on value and key-list length, defaults, numbered app names and dial prefixes.
 */
#include <gtest/gtest.h>

#include "app/branding_profile.h"
#include "app/profile_reader.h"
#include "support/temp_dir.h"

using namespace orvane::app;

TEST(ProfileReader, FollowsTheWindowsProfileRules) {
    // A leading BOM is skipped, names match in any case, and spaces around key and value are
    // trimmed. One matching pair of quotes is stripped, and lines starting with ';' or without '='
    // are skipped. The first of repeated keys wins, and only the first matching section is read.
    const std::string text =
        "\xEF\xBB\xBF; comment\n"
        "[browseinfo]\r\n"
        "  xml_url  =  http://a/b  \r\n"
        "quoted=\"  spaced  \"\n"
        "single='x'\n"
        "half=\"open\n"
        ";xml_api_url=commented\n"
        "XML_URL=second wins not\n"
        "noequals\n"
        "[Other]\n"
        "xml_url=other\n"
        "[BROWSEINFO]\n"
        "late=ignored\n";
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"XML_URL", "http://a/b"}, {"quoted", "  spaced  "}, {"single", "x"},
        {"half", "\"open"},        {"xml_api_url", "dflt"},  {"late", "dflt"},
        {"noequals", "dflt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileStringFromText(text, "BrowseInfo", c.key, "dflt"), c.expected) << c.key;
    }
    // Listing keeps order and repeats, so both xml_url and XML_URL appear.
    EXPECT_EQ(ProfileKeysFromText(text, "BROWSEINFO"),
              (std::vector<std::string>{"xml_url", "quoted", "single", "half", "XML_URL"}));
    EXPECT_TRUE(ProfileKeysFromText(text, "missing").empty());
}

TEST(ProfileReader, LongValuesAndGarbageStayBounded) {
    const std::string long_value(10000, 'v');
    const std::string text = "[S]\nk=" + long_value + "\nbin=\xff\xfe\x01z\n";
    // Values are cut to kProfileValueChars, and each byte that is not UTF-8 becomes the three-byte
    // replacement sequence.
    EXPECT_EQ(ProfileStringFromText(text, "S", "k", "").size(), kProfileValueChars);
    EXPECT_EQ(ProfileStringFromText(text, "S", "bin", ""), "\xEF\xBF\xBD\xEF\xBF\xBD\x01z");
    std::string many = "[S]\n";
    for (int i = 0; i < 2000; ++i) {
        many += "key" + std::to_string(i) + "=1\n";
    }
    size_t listed = 0;
    for (const auto& k : ProfileKeysFromText(many, "S")) {
        // Each key counts its length plus one terminator, and the list stops at the last key that
        // fits, leaving fewer than 10 characters unused.
        listed += k.size() + 1;
    }
    EXPECT_LE(listed, kProfileKeyListChars);
    EXPECT_GT(listed, kProfileKeyListChars - 10);
}

TEST(BrandingProfile, ReadsEverySectionWithDefaults) {
    orvane::test::TempDir tmp;
    const auto file = tmp.path() / "skin.ini";
    orvane::test::writeFile(file,
                            "[APPNAMES]\n1=Orvane\n[BROWSEINFO]\nxml_url=http://x/\n"
                            "DialerID=77\n[AGENTINFO]\nagentid=12\n[PREFIXINFO]\n"
                            "PrefixToAdd=011\nPrefixToRemove=00\n[SETTINGS]\nNOC_Test=y\n");
    BrandingProfile p = LoadBrandingProfile(file);
    EXPECT_EQ(p.appNames[0], "Orvane");
    EXPECT_EQ(p.appNames[1], "");
    EXPECT_EQ(p.appNames[2], "");
    EXPECT_EQ(p.xmlUrl, "http://x/");
    EXPECT_EQ(p.dialerId, "77");
    EXPECT_EQ(p.agentId, "12");
    EXPECT_EQ(p.loginXml, "y");
    EXPECT_EQ(p.nocTest, "y");
    // loginXml defaults to y even when the file is missing.
    EXPECT_EQ(LoadBrandingProfile(tmp.path() / "missing.ini").loginXml, "y");
}

TEST(BrandingProfile, AppNamesAreReadOnlyForListedPositions) {
    orvane::test::TempDir tmp;
    const auto file = tmp.path() / "skin.ini";
    // Three keys are listed, so names 1 to 3 are read by number, whatever the listed names are.
    orvane::test::writeFile(file, "[APPNAMES]\n2=Two\nx=X\n3=Three\n");
    BrandingProfile p = LoadBrandingProfile(file);
    EXPECT_EQ(p.appNames[0], "");
    EXPECT_EQ(p.appNames[1], "Two");
    EXPECT_EQ(p.appNames[2], "Three");
    orvane::test::writeFile(file, "[APPNAMES]\n3=Three\n");
    // With one listed key only name 1 is read, so 3=Three is skipped.
    EXPECT_EQ(LoadBrandingProfile(file).appNames[2], "");
}

TEST(ApplyDialPrefixes, RemovesThenAdds) {
    BrandingProfile p;
    p.prefixToRemove = "00";
    p.prefixToAdd = "011";
    const struct {
        const char* number;
        const char* dialled;
    } cases[] = {{"0044123", "01144123"}, {"44123", "01144123"}, {"0", "0110"}, {"", "011"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyDialPrefixes(p, c.number), c.dialled) << c.number;
    }
    EXPECT_EQ(ApplyDialPrefixes(BrandingProfile{}, "0044"), "0044");
}
