/*
 * Checks ReadElement's plain text search and how it cuts values to a capacity, and CXMLFile, which
 * loads a whole file and reads elements from its text. A missing file and an unreadable file give
 * different error codes.
 */
#include "services/xml_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace orvane::services {
namespace {

TEST(ReadElement, FollowsThePlainSearchRules) {
    struct Case {
        const char* text;
        const char* name;
        std::optional<std::string> value;
    };
    // Besides the noted cases, an element's inner markup comes back raw, and a longer name that
    // starts with the same letters (ErrorIDX) is not a match.
    const Case cases[] = {
        {"<Send><ErrorID>0</ErrorID></Send>", "ErrorID", "0"},
        {"<ErrorID></ErrorID>", "ErrorID", std::nullopt},              // empty counts as missing
        {"<ErrorID>7</ErrorID><ErrorID>0</ErrorID>", "ErrorID", "7"},  // the first is used
        {"<ErrorID>0", "ErrorID", std::nullopt},                       // no closing tag
        {"0</ErrorID>", "ErrorID", std::nullopt},                      // no opening tag
        {"</ErrorID><ErrorID>5</ErrorID>", "ErrorID", "5"},            // close before open
        {"<errorid>0</errorid>", "ErrorID", std::nullopt},             // names are exact
        {"<Rate> 0.10 </Rate>", "Rate", " 0.10 "},                     // kept as it is
        {"<A><B>x</B></A>", "A", "<B>x</B>"},
        {"<ErrorIDX>1</ErrorIDX><ErrorID>2</ErrorID>", "ErrorID", "2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadElement(c.text, c.name, 100), c.value) << c.text;
    }
}

TEST(ReadElement, CutsValuesToTheirBufferSize) {
    const std::string long_value(300, 'x');
    const std::string text = "<Dialer_8>" + long_value + "</Dialer_8>";
    // A capacity counts one byte for a terminator. kShortElementCapacity keeps 255 bytes,
    // kErrorIdCapacity keeps 99, and kListElementCapacity keeps all 300.
    EXPECT_EQ(ReadElement(text, "Dialer_8", kShortElementCapacity)->size(), 255u);
    EXPECT_EQ(ReadElement(text, "Dialer_8", kErrorIdCapacity)->size(), 99u);
    EXPECT_EQ(ReadElement(text, "Dialer_8", kListElementCapacity)->size(), 300u);
    // With capacity 4, "abc" fits whole and "abcd" is cut to three bytes.
    EXPECT_EQ(ReadElement("<A>abc</A>", "A", 4), "abc");
    EXPECT_EQ(ReadElement("<A>abcd</A>", "A", 4), "abc");
}

TEST(ReadElement, NeverCutsInsideACharacter) {
    // "ü" is two bytes; a cut after one of them would leave a broken character.
    EXPECT_EQ(ReadElement("<A>aaü</A>", "A", 4), "aa");
    EXPECT_EQ(ReadElement("<A>aaü</A>", "A", 5), "aaü");
}

TEST(CXMLFile, LoadsTheWholeFileAndReadsItsElements) {
    test::TempDir dir;
    const auto file = dir.path() / "login.xml";
    std::string content =
        "<Send><ErrorID>0</ErrorID>" + std::string(10000, ' ') + "<UserName>Ann</UserName></Send>";
    test::writeFile(file, content);
    CXMLFile xml(file);
    std::string text;
    ASSERT_EQ(xml.Load(text), 0);
    EXPECT_EQ(text, content);
    EXPECT_EQ(xml.Element("UserName", 100), "Ann");
}

TEST(CXMLFile, MissingFileGivesTheNotFoundCode) {
    test::TempDir dir;
    CXMLFile xml(dir.path() / "absent.xml");
    std::string text = "stale";
    // Load clears the text even when it fails, and Element then finds nothing.
    EXPECT_EQ(xml.Load(text), kFileNotFound);
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(xml.Element("ErrorID", 100));
}

TEST(CXMLFile, UnreadableFileIsAnotherError) {
    test::TempDir dir;
    // A folder in place of the file cannot be read as one.
    CXMLFile xml(dir.path());
    std::string text;
    // Any code that is neither 0 nor kFileNotFound is accepted here.
    const int code = xml.Load(text);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, kFileNotFound);
}

}  // namespace
}  // namespace orvane::services
