/*
 * Checks that ContentFolderName turns each byte of a user id into the character whose code is that
 * byte plus 64, written as UTF-8, and that it refuses empty or overlong ids.
 */
#include "services/content_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvane::services {
namespace {

// The rule works per byte, not per character: "ü" is the bytes 195 and 188, which give codes 259
// and 252, and '1' is 49, which gives 113, "q".
TEST(ContentFolderName, AddsSixtyFourToEveryByte) {
    struct Case {
        std::string user_id;
        std::string folder;
    };
    for (const Case& c :
         {Case{"123", "qrs"}, Case{"AB", "\u0081\u0082"}, Case{"0", "p"}, Case{"?", "\x7f"},
          Case{std::string(1, '\xbf'), "\u00ff"}, Case{std::string(1, '\xc0'), "\u0100"},
          Case{std::string(1, '\xef'), "\u012f"}, Case{"ü", "\u0103\u00fc"}}) {
        EXPECT_EQ(ContentFolderName(c.user_id), c.folder) << c.user_id;
    }
}

// Bytes whose sum with 64 wraps past 255 would give "/", "." or a zero byte in one byte.
TEST(ContentFolderName, EveryByteGivesASafeDistinctName) {
    std::set<std::string> names;
    for (int byte = 0; byte < 256; ++byte) {
        const auto name = ContentFolderName(std::string(1, static_cast<char>(byte)));
        ASSERT_TRUE(name.has_value());
        // The length 3 keeps the zero byte in the set; a plain literal would end before it.
        EXPECT_EQ(name->find_first_of(std::string("/.\0", 3)), std::string::npos) << byte;
        names.insert(*name);
    }
    EXPECT_EQ(names.size(), 256u);
}

TEST(ContentFolderName, RefusesEmptyAndOverlongUserIds) {
    EXPECT_EQ(ContentFolderName(""), std::nullopt);
    // An id of exactly kMaxContentUserIdBytes bytes is still accepted.
    EXPECT_EQ(ContentFolderName(std::string(kMaxContentUserIdBytes, '1')),
              std::string(kMaxContentUserIdBytes, 'q'));
    EXPECT_EQ(ContentFolderName(std::string(kMaxContentUserIdBytes + 1, '1')), std::nullopt);
}

}  // namespace
}  // namespace orvane::services
