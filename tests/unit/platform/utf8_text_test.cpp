/*
 * Checks SanitizeUtf8, which keeps valid UTF-8 and puts the three-byte kFffd sequence in place of
 * broken parts, and TruncateUtf8, which shortens text to a count of characters without splitting
 * one.
 */
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::platform {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(SanitizeUtf8, KeepsValidTextAndReplacesEachBrokenPartOnce) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // A lead byte that its next byte cannot follow is replaced alone and each continuation byte
    // after it counts as stray, one replacement per byte, while a prefix that is valid so far but
    // cut off becomes a single replacement.
    const Case cases[] = {
        {"ASCII", "APP_NAME=Phone", "APP_NAME=Phone"},
        {"two, three and four bytes", "\u00fc\u20ac\U0001F600", "\u00fc\u20ac\U0001F600"},
        {"stray continuation", "a\x80z", "a" + kFffd + "z"},
        {"overlong slash", "\xC0\xAF", kFffd + kFffd},
        {"overlong three bytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"cut-off sequence at end", "ab\xE2\x82", "ab" + kFffd},
        {"cut-off sequence before ASCII", "\xE2\x82z", kFffd + "z"},
        {"bytes never used", "\xFE\xFF", kFffd + kFffd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.what;
    }
}

TEST(TruncateUtf8, CutsAtACharacterBoundary) {
    EXPECT_EQ(TruncateUtf8("abc", 5), "abc");
    EXPECT_EQ(TruncateUtf8("abc", 2), "ab");
    // The limit counts characters, not bytes: three two-byte letters cut to 2 keep four bytes, and
    // a four-byte character stays whole.
    EXPECT_EQ(TruncateUtf8("\u00fc\u00fc\u00fc", 2), "\u00fc\u00fc");
    EXPECT_EQ(TruncateUtf8("a\U0001F600b", 2), "a\U0001F600");
    EXPECT_EQ(TruncateUtf8("\u20ac", 0), "");
}

}  // namespace
}  // namespace orvane::platform
