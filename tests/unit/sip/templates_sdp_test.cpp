/*
 * Tests for the SIP message templates, token replacement and SDP body composition. The templates
 * carry runs of placeholder characters sized to each field's capacity, and the tests measure those
 * runs and pin the exact spacing and endings. ReplaceToken substitutes text within a byte
 * capacity. ComposeSdpBody builds the SDP offer or answer from a codec index, RTP port, address
 * and answer flag, and orders the media line by a per-codec preference list.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "sip/sdp_body.h"
#include "sip/sip_templates.h"

namespace orvane::sip {
namespace {

// Counts the filler characters right after the first occurrence of prefix. For example, "CSeq: "
// followed by "111 " gives 3, and a missing prefix gives 0.
std::size_t LongestRun(const std::string& text, std::string_view prefix, char filler) {
    std::size_t at = text.find(prefix);
    if (at == std::string::npos) {
        return 0;
    }
    at += prefix.size();
    std::size_t run = 0;
    while (at + run < text.size() && text[at + run] == filler) {
        ++run;
    }
    return run;
}

TEST(TemplatesTest, PlaceholdersHaveTheFieldCapacities) {
    const std::string register_text = templates::kRegisterWithAuthorizationWithExpiry;
    const std::string invite_text = templates::kInvite;
    // Each placeholder run must be exactly as long as its capacity constant. Runs are made of '1'
    // except the contact user, which uses 'x'.
    EXPECT_EQ(LongestRun(register_text, "From: <sip:", '1'), templates::kUserCapacity);
    EXPECT_EQ(LongestRun(register_text, "Call-ID: ", '1'), templates::kRegisterCallIdCapacity);
    EXPECT_EQ(LongestRun(register_text, "CSeq: ", '1'), templates::kRegisterCSeqCapacity);
    EXPECT_EQ(LongestRun(templates::kRegisterWithExpiry, "Contact: <sip:", 'x'),
              templates::kRegisterContactUserCapacity);
    EXPECT_EQ(LongestRun(invite_text, "Call-ID: ", '1'), templates::kInviteCallIdCapacity);
    EXPECT_EQ(LongestRun(invite_text, "INVITE sip:", '1'), templates::kUserCapacity);
    EXPECT_EQ(LongestRun(invite_text, "Content-Length: ", '1'),
              templates::kInviteContentLengthCapacity);
    // The request-URI host and port placeholder is followed directly by the user=phone parameter.
    EXPECT_NE(invite_text.find("@111.111.111.111:11111;user=phone SIP/2.0\r\n"), std::string::npos);
}

TEST(TemplatesTest, KeepTheirExactSpacing) {
    for (const char* text : {templates::kRegisterWithAuthorizationWithExpiry,
                             templates::kRegisterWithAuthorizationUnregister,
                             templates::kRegisterWithExpiry, templates::kRegisterUnregister}) {
        const std::string t = text;
        // Register templates keep two spaces after UDP and a space before CR LF in Via, and they
        // end with a space after the blank line.
        EXPECT_NE(t.find("Via: SIP/2.0/UDP  111.111.111.111:11111 \r\n"), std::string::npos);
        EXPECT_TRUE(t.ends_with("Content-Length: 0\r\n\r\n "));
    }
    for (const char* text : {templates::kInvite, templates::kInviteWithProxyAuthorization}) {
        const std::string t = text;
        // INVITE templates keep the double space but have no trailing space in Via, and they end
        // with the telephone-event fmtp line and a space.
        EXPECT_NE(t.find("Via: SIP/2.0/UDP  111.111.111.111:11111\r\n"), std::string::npos);
        EXPECT_TRUE(t.ends_with("a=fmtp:101 0-16\r\n\r\n "));
    }
    EXPECT_NE(std::string(templates::kInviteWithProxyAuthorization)
                  .find("CSeq: 102 INVITE\r\nMax-Forwards: 70\r\n"),
              std::string::npos);
    EXPECT_NE(std::string(templates::kInviteWithProxyAuthorization)
                  .find("DeviceID: 1\r\nProxy-Authorization: Digest "),
              std::string::npos);
    // The unregister template carries no credentials and asks to drop every contact.
    EXPECT_EQ(std::string(templates::kRegisterUnregister).find("Authorization"), std::string::npos);
    EXPECT_NE(std::string(templates::kRegisterUnregister).find("\r\nContact: *\r\nExpires: 0\r\n"),
              std::string::npos);
}

TEST(ReplaceTokenTest, ReplacesTheFirstOccurrenceWithinCapacity) {
    std::string text = "a {T} b {T}";
    // Only the first {T} is replaced; the second one stays.
    EXPECT_TRUE(ReplaceToken(text, 100, "{T}", "xy"));
    EXPECT_EQ(text, "a xy b {T}");
    // A token that is absent gives false.
    EXPECT_FALSE(ReplaceToken(text, 100, "{U}", "z"));
    std::string tight = "{T}";
    EXPECT_FALSE(ReplaceToken(tight, 4, "{T}", "long"));  // 4 bytes and the terminator
    EXPECT_EQ(tight, "{T}");
    // With 5 bytes, the 4-character result fits alongside the terminator. At 4 bytes it was
    // refused and the text was left as it was.
    EXPECT_TRUE(ReplaceToken(tight, 5, "{T}", "long"));
}

// Expected offer for codec index 1 on port 16384: G729 payload 18 leads the media line, the other
// payloads follow, and telephone-event 101 comes last.
const char kSdpG729Offer[] =
    "v=0\r\n"
    "o=SIP-Nelm-UserAgent 0 0 IN IP4 203.0.113.5\r\n"
    "s=SIP Call\r\n"
    "c=IN IP4 203.0.113.5\r\n"
    "t=0 0\r\n"
    "m=audio 16384 RTP/AVP 18 4 0 8 101\r\n"
    "a=rtpmap:4 G723/8000\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:18 G729/8000/1\r\n"
    "a=rtpmap:101 telephone-event/8000\r\n"
    "a=fmtp:101 0-15\r\n";

TEST(SdpBodyTest, OfferMatchesTheTemplateWithPreferenceList) {
    std::string body;
    // The braces hold the codec index, RTP port, address and whether an answer is built. The empty
    // ComposerConfig supplies the defaults.
    ASSERT_EQ(ComposeSdpBody({1, 16384, "203.0.113.5", false}, {}, &body), ComposeResult::kOk);
    EXPECT_EQ(body, kSdpG729Offer);
}

struct PayloadCase {
    int codec_index;
    bool only_selected;
    bool answer;
    const char* media_line;
};

class SdpPayloadListTest : public ::testing::TestWithParam<PayloadCase> {};

// In an offer the media line follows the codec's preference list. In an answer, or with
// only_selected_codec, it holds just the chosen payload. Telephone-event 101 ends the line in
// every case.
TEST_P(SdpPayloadListTest, MediaLineCarriesTheTablesListThenTelephoneEvents) {
    const PayloadCase& c = GetParam();
    ComposerConfig config;
    config.only_selected_codec = c.only_selected;
    std::string body;
    ASSERT_EQ(ComposeSdpBody({c.codec_index, 8000, "192.168.1.100", c.answer}, config, &body),
              ComposeResult::kOk);
    EXPECT_NE(body.find(std::string(c.media_line) + "\r\n"), std::string::npos) << body;
    // Every rtpmap line stays whatever the list says.
    for (const char* line : {"a=rtpmap:4 G723/8000", "a=rtpmap:0 PCMU/8000", "a=rtpmap:8 PCMA/8000",
                             "a=rtpmap:18 G729/8000/1", "a=rtpmap:101 telephone-event/8000"}) {
        EXPECT_NE(body.find(line), std::string::npos) << line;
    }
}

// Index 0 leads with payload 4, index 1 with 18, index 2 with 0 and index 3 with 8. The payloads
// that follow differ per index, so each list is checked whole.
INSTANTIATE_TEST_SUITE_P(
    Codecs, SdpPayloadListTest,
    ::testing::Values(PayloadCase{0, false, false, "m=audio 8000 RTP/AVP 4 18 0 8 101"},
                      PayloadCase{1, false, false, "m=audio 8000 RTP/AVP 18 4 0 8 101"},
                      PayloadCase{2, false, false, "m=audio 8000 RTP/AVP 0 18 4 8 101"},
                      PayloadCase{3, false, false, "m=audio 8000 RTP/AVP 8 0 18 4 101"},
                      PayloadCase{2, true, false, "m=audio 8000 RTP/AVP 0 101"},
                      PayloadCase{0, true, false, "m=audio 8000 RTP/AVP 4 101"},
                      PayloadCase{1, false, true, "m=audio 8000 RTP/AVP 18 101"},
                      PayloadCase{3, false, true, "m=audio 8000 RTP/AVP 8 101"}));

// A ptime of 60 appears only for index 0 (payload 4, G723), right after the fmtp line. Indices 1
// up to kCodecCount - 1 carry no ptime.
TEST(SdpBodyTest, OnlyG723CarriesPtimeWithTheConfiguredValue) {
    ComposerConfig config;
    config.ptime = 60;
    std::string body;
    ASSERT_EQ(ComposeSdpBody({0, 8000, "192.168.1.100", true}, config, &body), ComposeResult::kOk);
    EXPECT_TRUE(body.ends_with("a=fmtp:101 0-15\r\na=ptime:60\r\n")) << body;
    for (int codec = 1; codec < kCodecCount; ++codec) {
        ASSERT_EQ(ComposeSdpBody({codec, 8000, "192.168.1.100", true}, config, &body),
                  ComposeResult::kOk);
        EXPECT_EQ(body.find("a=ptime"), std::string::npos) << codec;
    }
}

// Every failure leaves the output string untouched. A four-digit ptime, a 25-character address and
// a port above 65535 are too long, and index 4 gives a missing value.
TEST(SdpBodyTest, RefusesValuesThatDoNotFit) {
    std::string body = "untouched";
    ComposerConfig long_ptime;
    long_ptime.ptime = 1000;
    EXPECT_EQ(ComposeSdpBody({0, 8000, "192.168.1.100", false}, long_ptime, &body),
              ComposeResult::kValueTooLong);
    EXPECT_EQ(ComposeSdpBody({1, 8000, std::string(25, '9'), false}, {}, &body),
              ComposeResult::kValueTooLong);
    EXPECT_EQ(ComposeSdpBody({1, 70000, "192.168.1.100", false}, {}, &body),
              ComposeResult::kValueTooLong);
    EXPECT_EQ(ComposeSdpBody({4, 8000, "192.168.1.100", false}, {}, &body),
              ComposeResult::kMissingValue);
    EXPECT_EQ(body, "untouched");
}

}  // namespace
}  // namespace orvane::sip
