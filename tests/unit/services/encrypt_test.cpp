/*
 * Pins the RC4 cipher to fixed vectors, and pins CEncrypt's Protect and Unprotect to fixed stored
 * forms. It also checks two lowercase hex digits per byte, round trips up to kMaxPlainBytes,
 * refusal past the limits, and the lenient way Unprotect reads digit pairs.
 */
#include "services/encrypt.h"

#include <gtest/gtest.h>

#include <string>

#include "services/rc4.h"

namespace orvane::services {
namespace {

// Writes each byte as two lowercase hex digits, high half first. Reading through unsigned char
// keeps bytes of 128 and up from going negative before the shift.
std::string Hex(std::string bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

TEST(Rc4, MatchesPublishedTestVectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher_hex;
    };
    for (const Case& c :
         {Case{"Key", "Plaintext", "bbf316e8d940af0ad3"}, Case{"Wiki", "pedia", "1021bf0420"},
          Case{"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"}}) {
        std::string bytes = c.plain;
        // Apply changes the bytes in place, so afterwards the same buffer holds the cipher text.
        Rc4(c.key).Apply(bytes.data(), bytes.size());
        EXPECT_EQ(Hex(bytes), c.cipher_hex) << c.key;
    }
}

// Stored UID values and record files depend on the key never changing.
TEST(CEncrypt, ProtectGivesTheStoredFormsOfKnownTexts) {
    struct Case {
        std::string text;
        std::string protected_form;
    };
    for (const Case& c :
         {Case{"", ""}, Case{"A", "13"}, Case{"user123:4711", "27d87250beff777ad705e02f"},
          Case{"Grüße", "15d9d49e4c5221"}}) {
        EXPECT_EQ(CEncrypt::Protect(c.text), c.protected_form) << c.text;
        EXPECT_EQ(CEncrypt::Unprotect(c.protected_form), c.text) << c.text;
    }
}

TEST(CEncrypt, OneByteGivesTwoLowercaseHexDigits) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string out = CEncrypt::Protect(std::string(1, static_cast<char>(byte)));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out.find_first_not_of("0123456789abcdef"), std::string::npos) << out;
    }
}

TEST(CEncrypt, RoundTripsEveryLengthUpToTheLimit) {
    std::string text;
    // Each pass checks length n before adding one byte. The added byte is (n*37+11) mod 256, so n
    // = 0 adds 11 and n = 1 adds 48.
    for (std::size_t n = 0; n <= CEncrypt::kMaxPlainBytes; ++n) {
        const std::string protected_form = CEncrypt::Protect(text);
        ASSERT_EQ(protected_form.size(), 2 * n);
        ASSERT_EQ(CEncrypt::Unprotect(protected_form), text) << n;
        text.push_back(static_cast<char>((n * 37 + 11) % 256));
    }
}

TEST(CEncrypt, EqualTextsGiveEqualForms) {
    EXPECT_EQ(CEncrypt::Protect("4711"), CEncrypt::Protect("4711"));
    EXPECT_NE(CEncrypt::Protect("4711"), CEncrypt::Protect("4712"));
}

TEST(CEncrypt, TextsOverTheLimitsAreRefusedWithTheEmptyText) {
    // One byte over the limit gives the empty form rather than a shortened one.
    EXPECT_EQ(CEncrypt::Protect(std::string(CEncrypt::kMaxPlainBytes + 1, 'x')), "");
    const std::string longest = CEncrypt::Protect(std::string(CEncrypt::kMaxPlainBytes, 'x'));
    // A single extra digit is dropped as an odd trailing character, while a full extra pair makes
    // the text one byte too long.
    EXPECT_EQ(CEncrypt::Unprotect(longest + "0"), std::string(CEncrypt::kMaxPlainBytes, 'x'));
    EXPECT_EQ(CEncrypt::Unprotect(longest + "00"), "");
    EXPECT_EQ(CEncrypt::Unprotect(std::string(100000, 'f')), "");
}

TEST(CEncrypt, UnprotectReadsPairsLeniently) {
    const std::string form = CEncrypt::Protect("PIN");  // three pairs
    std::string upper = form;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Each case: the input and the form whose Unprotect must equal it.
    struct Case {
        const char* what;
        std::string input;
        std::string same_as;
    };
    // A pair is read as a hex number up to its first non-digit: "1g" reads as 1, while "g1",
    // blanks and a sign read as 0.
    const Case cases[] = {
        {"upper case digits", upper, form},
        {"odd trailing character dropped", form + "7", form},
        {"odd trailing non-hex dropped", form + "z", form},
        {"pair with non-hex second digit", "1g", "01"},
        {"pair with non-hex first digit", "g1", "00"},
        {"pair of blanks", "  ", "00"},
        {"sign is not a digit", "-1", "00"},
        {"single character", "a", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CEncrypt::Unprotect(c.input), CEncrypt::Unprotect(c.same_as)) << c.what;
    }
    EXPECT_EQ(CEncrypt::Unprotect(upper), "PIN");
}

}  // namespace
}  // namespace orvane::services
