/*
 * Checks that CRequestComposer writes REGISTER and INVITE requests as exact SIP text, and that it
 * refuses values that do not fit. The fixture holds one composer built from Config().
 * Registration() and Call() give base requests that each test changes before composing into text_.
 * Expected texts come from CrLfLines with one entry per line, so a final empty entry gives the
 * blank line that ends the headers. Credentials and challenge are passed by pointer, and setting
 * credentials without a challenge is refused.
 */
#include <gtest/gtest.h>

#include "sip/osip_message.h"
#include "sip/request_composer.h"
#include "unit/sip/sip_text.h"

namespace orvane::sip {
namespace {

using test::CrLfLines;
using test::RoundTrips;

// Thirty-two hex characters. The expected texts use this one value as the Call-ID, as the INVITE's
// From tag and as the tail of its Via branch.
const char kCallId[] = "0123456789abcdef0123456789abcdef";

ComposerConfig Config() {
    ComposerConfig config;
    config.proxy_host = "10.0.0.1";
    config.proxy_port = 5060;
    config.local_sip_port = 5062;
    return config;
}

// An expires of 0 makes the request an unregistration with its own Contact form. Any other value
// goes into the Contact's expires parameter.
RegisterRequest Registration(int expires) {
    RegisterRequest request;
    request.number = "15551230000";
    request.call_id = kCallId;
    request.expires = expires;
    request.nat_type = 3;
    return request;
}

InviteRequest Call() {
    InviteRequest request;
    request.dialled_number = "4930123456";
    request.call_id = kCallId;
    request.account_user_id = "57183046";
    request.sdp = {0, 10000, "192.168.1.100", false};
    return request;
}

// Realm and nonce keep their quotes, as ReadDigestChallenge returns them, yet the Authorization
// header shows each of them quoted only once.
const DigestCredentials kCredentials{"57183046", "8293"};
const DigestChallenge kChallenge{"\"sip.example\"", "\"abc123\""};

class RequestComposerTest : public ::testing::Test {
  protected:
    CRequestComposer composer_{Config()};
    std::string text_;
};

// From takes the local SIP port 5062 and To takes the proxy port 5060. With cseq left unset the
// CSeq is 1.
TEST_F(RequestComposerTest, RegisterWithExpiryCarriesExpiresAndNatTypeButNoBranchOrTag) {
    ASSERT_EQ(composer_.ComposeRegister(Registration(300), &text_), ComposeResult::kOk);
    EXPECT_EQ(text_, CrLfLines({
                         "REGISTER sip:10.0.0.1 SIP/2.0",
                         "Via: SIP/2.0/UDP 192.168.1.100:5062",
                         "From: <sip:15551230000@10.0.0.1:5062>",
                         "To: <sip:15551230000@10.0.0.1:5060>",
                         "Call-ID: 0123456789abcdef0123456789abcdef@192.168.1.100",
                         "CSeq: 1 REGISTER",
                         "Contact: <sip:15551230000@192.168.1.100:5060;user=phone;transport=udp>;"
                         "action=proxy;expires=300;nat=3;deviceid=1",
                         "User-agent: Kavo-SIPPhone-v8.3.0",
                         "Content-Length: 0",
                         "",
                     }));
    EXPECT_TRUE(RoundTrips(text_));
}

TEST_F(RequestComposerTest, RegisterAnsweringAChallengeCarriesTheDigest) {
    RegisterRequest request = Registration(300);
    request.cseq = 2;
    request.credentials = &kCredentials;
    request.challenge = &kChallenge;
    ASSERT_EQ(composer_.ComposeRegister(request, &text_), ComposeResult::kOk);
    EXPECT_EQ(text_, CrLfLines({
                         "REGISTER sip:10.0.0.1 SIP/2.0",
                         "Via: SIP/2.0/UDP 192.168.1.100:5062",
                         "From: <sip:15551230000@10.0.0.1:5062>",
                         "To: <sip:15551230000@10.0.0.1:5060>",
                         "Call-ID: 0123456789abcdef0123456789abcdef@192.168.1.100",
                         "CSeq: 2 REGISTER",
                         "Contact: <sip:15551230000@192.168.1.100:5060;user=phone;transport=udp>;"
                         "action=proxy;expires=300;nat=3;deviceid=1",
                         "Authorization: Digest username=\"57183046\", realm=\"sip.example\", "
                         "nonce=\"abc123\", uri=\"sip:10.0.0.1\", "
                         "response=\"50bb841b11c9e2ce126a403b43bbd06a\", algorithm=\"MD5\"",
                         "User-agent: Kavo-SIPPhone-v8.3.0",
                         "Content-Length: 0",
                         "",
                     }));
}

// With expires 0 the Contact becomes a bare star and a separate Expires: 0 header follows, so
// neither expires= nor nat= appears.
TEST_F(RequestComposerTest,
       UnregistrationUsesContactStarAndExpiresZeroWithoutExpiresOrNatParameters) {
    ASSERT_EQ(composer_.ComposeRegister(Registration(0), &text_), ComposeResult::kOk);
    EXPECT_EQ(text_, CrLfLines({
                         "REGISTER sip:10.0.0.1 SIP/2.0",
                         "Via: SIP/2.0/UDP 192.168.1.100:5062",
                         "From: <sip:15551230000@10.0.0.1:5062>",
                         "To: <sip:15551230000@10.0.0.1:5060>",
                         "Call-ID: 0123456789abcdef0123456789abcdef@192.168.1.100",
                         "CSeq: 1 REGISTER",
                         "Contact: *",
                         "Expires: 0",
                         "User-agent: Kavo-SIPPhone-v8.3.0",
                         "Content-Length: 0",
                         "",
                     }));
    EXPECT_TRUE(RoundTrips(text_));
}

// Authorization lands between Contact and Expires, and the response value matches the registration
// with expiry because method, uri and credentials are the same.
TEST_F(RequestComposerTest, ChallengedUnregistrationCarriesTheDigestContactStarAndExpiresZero) {
    RegisterRequest request = Registration(0);
    request.cseq = 2;
    request.credentials = &kCredentials;
    request.challenge = &kChallenge;
    ASSERT_EQ(composer_.ComposeRegister(request, &text_), ComposeResult::kOk);
    EXPECT_EQ(text_, CrLfLines({
                         "REGISTER sip:10.0.0.1 SIP/2.0",
                         "Via: SIP/2.0/UDP 192.168.1.100:5062",
                         "From: <sip:15551230000@10.0.0.1:5062>",
                         "To: <sip:15551230000@10.0.0.1:5060>",
                         "Call-ID: 0123456789abcdef0123456789abcdef@192.168.1.100",
                         "CSeq: 2 REGISTER",
                         "Contact: *",
                         "Authorization: Digest username=\"57183046\", realm=\"sip.example\", "
                         "nonce=\"abc123\", uri=\"sip:10.0.0.1\", "
                         "response=\"50bb841b11c9e2ce126a403b43bbd06a\", algorithm=\"MD5\"",
                         "Expires: 0",
                         "User-agent: Kavo-SIPPhone-v8.3.0",
                         "Content-Length: 0",
                         "",
                     }));
}

// Without a registered number, From shows Anonymous with the account user id, and the Contact
// holds only our address and local port. The first INVITE has CSeq 101 and a branch that is
// z9hG4bK directly followed by the Call-ID.
TEST_F(RequestComposerTest, InviteWithoutRegistrationIsAnonymousWithAContactWithoutUser) {
    ASSERT_EQ(composer_.ComposeInvite(Call(), &text_), ComposeResult::kOk);
    // Content-Length is 286 because every body line is counted with its CRLF. For example v=0 is 5
    // bytes and a=ptime:30 is 12.
    EXPECT_EQ(text_, CrLfLines({
                         "INVITE sip:4930123456@10.0.0.1:5060;user=phone SIP/2.0",
                         "Via: SIP/2.0/UDP "
                         "192.168.1.100:5062;branch=z9hG4bK0123456789abcdef0123456789abcdef",
                         "From: Anonymous "
                         "<sip:57183046@10.0.0.1:5060>;tag=0123456789abcdef0123456789abcdef",
                         "To: <sip:4930123456@10.0.0.1:5060;user=phone>",
                         "Call-ID: 0123456789abcdef0123456789abcdef@192.168.1.100",
                         "CSeq: 101 INVITE",
                         "Contact: <sip:192.168.1.100:5062>",
                         "Content-Type: application/sdp",
                         "Max-forwards: 70",
                         "User-agent: Kavo-SIPPhone-v8.3.0",
                         "Deviceid: 1",
                         "Content-Length:   286",
                         "",
                         "v=0",
                         "o=SIP-Nelm-UserAgent 0 0 IN IP4 192.168.1.100",
                         "s=SIP Call",
                         "c=IN IP4 192.168.1.100",
                         "t=0 0",
                         "m=audio 10000 RTP/AVP 4 18 0 8 101",
                         "a=rtpmap:4 G723/8000",
                         "a=rtpmap:0 PCMU/8000",
                         "a=rtpmap:8 PCMA/8000",
                         "a=rtpmap:18 G729/8000/1",
                         "a=rtpmap:101 telephone-event/8000",
                         "a=fmtp:101 0-15",
                         "a=ptime:30",
                     }));
    EXPECT_TRUE(RoundTrips(text_));
}

// With invite_count 1 the CSeq is 102 and the branch gains a hyphen. From and Contact carry the
// registered number and Anonymous is gone. The Proxy-Authorization digest covers the full
// request-URI and equals the value DigestChallengeTest computes from the same inputs.
TEST_F(RequestComposerTest, LaterInviteWithCredentialsUsesRegisteredNumberCSeq102AndHyphenBranch) {
    InviteRequest request = Call();
    request.registered_number = "15551230000";
    request.invite_count = 1;
    request.credentials = &kCredentials;
    request.challenge = &kChallenge;
    request.sdp.codec_index = 2;
    ASSERT_EQ(composer_.ComposeInvite(request, &text_), ComposeResult::kOk);
    // Cuts after the first CRLF of the blank line, so the header lines keep their own line ends
    // and compare with a list that has no empty last entry.
    const std::string head = text_.substr(0, text_.find("\r\n\r\n") + 2);
    EXPECT_EQ(head,
              CrLfLines({
                  "INVITE sip:4930123456@10.0.0.1:5060;user=phone SIP/2.0",
                  "Via: SIP/2.0/UDP "
                  "192.168.1.100:5062;branch=z9hG4bK-0123456789abcdef0123456789abcdef",
                  "From: <sip:15551230000@10.0.0.1:5060>;tag=0123456789abcdef0123456789abcdef",
                  "To: <sip:4930123456@10.0.0.1:5060;user=phone>",
                  "Call-ID: 0123456789abcdef0123456789abcdef@192.168.1.100",
                  "CSeq: 102 INVITE",
                  "Contact: <sip:15551230000@192.168.1.100:5062>",
                  "Proxy-Authorization: Digest username=\"57183046\", realm=\"sip.example\", "
                  "nonce=\"abc123\", uri=\"sip:4930123456@10.0.0.1:5060;user=phone\", "
                  "response=\"3eb34fd19ea2a3f694b0183336312516\", algorithm=\"MD5\"",
                  "Content-Type: application/sdp",
                  "Max-forwards: 70",
                  "User-agent: Kavo-SIPPhone-v8.3.0",
                  "Deviceid: 1",
                  "Content-Length:   274",
              }));
    // Codec index 2 puts payload type 0 first and moves 4, which leads for index 0, into the place
    // 0 had.
    EXPECT_NE(text_.find("m=audio 10000 RTP/AVP 0 18 4 8 101\r\n"), std::string::npos);
    // Without a=ptime:30 and its CRLF, 12 bytes, the body is 274 bytes long instead of 286.
    EXPECT_EQ(text_.find("a=ptime"), std::string::npos);
    EXPECT_TRUE(RoundTrips(text_));
}

// Any count above zero gets the hyphen: 7 gives the same branch as 1.
TEST(BranchTest, FirstInviteHasNoHyphenLaterOnesDo) {
    EXPECT_EQ(BranchFor("abc", 0), "z9hG4bKabc");
    EXPECT_EQ(BranchFor("abc", 1), "z9hG4bK-abc");
    EXPECT_EQ(BranchFor("abc", 7), "z9hG4bK-abc");
}

// The m= line names only the chosen type 0 and 101, while the rtpmap lines still list G729 among
// the others.
TEST_F(RequestComposerTest, OnlySelectedCodecOffersTheCodecAlone) {
    ComposerConfig config = Config();
    config.only_selected_codec = true;
    InviteRequest request = Call();
    request.sdp.codec_index = 2;
    ASSERT_EQ(CRequestComposer(config).ComposeInvite(request, &text_), ComposeResult::kOk);
    EXPECT_NE(text_.find("m=audio 10000 RTP/AVP 0 101\r\n"), std::string::npos) << text_;
    EXPECT_NE(text_.find("a=rtpmap:18 G729/8000/1\r\n"), std::string::npos);
}

// Values that do not fit their fields are refused and nothing is composed.
struct TooLongCase {
    const char* name;
    ComposerConfig config;
    RegisterRequest registration;
    InviteRequest call;
    ComposeResult expected;
};

// Each case starts from the base config, registration and call, and its lambda changes what it
// needs. REGISTER and INVITE are both expected to give the same result.
std::vector<TooLongCase> TooLongCases() {
    std::vector<TooLongCase> cases;
    auto add = [&](const char* name, auto change, ComposeResult expected) {
        TooLongCase c{name, Config(), Registration(300), Call(), expected};
        change(c);
        cases.push_back(c);
    };
    // This host name is refused as too long although it has only fifteen characters.
    add(
        "ProxyHostName", [](TooLongCase& c) { c.config.proxy_host = "sip.example.com"; },
        ComposeResult::kValueTooLong);
    // Sixteen characters, one more than the longest dotted quad.
    add(
        "ProxyHostSixteenCharacters",
        [](TooLongCase& c) { c.config.proxy_host = "100.100.100.1000"; },
        ComposeResult::kValueTooLong);
    add(
        "EmptyProxyHost", [](TooLongCase& c) { c.config.proxy_host.clear(); },
        ComposeResult::kMissingValue);
    add(
        "NumberOf30Digits",
        [](TooLongCase& c) {
            c.registration.number = std::string(30, '5');
            c.call.dialled_number = std::string(30, '5');
        },
        ComposeResult::kValueTooLong);
    // The limits differ: a registration Call-ID still fits at 43 characters and an invite one at
    // 72, as LongestFittingValuesAreAccepted shows, so each case goes one past its own limit.
    add(
        "CallIdLongerThanField",
        [](TooLongCase& c) {
            c.registration.call_id = std::string(44, 'a');
            c.call.call_id = std::string(73, 'a');
        },
        ComposeResult::kValueTooLong);
    add(
        "EmptyNumber",
        [](TooLongCase& c) {
            c.registration.number.clear();
            c.call.dialled_number.clear();
        },
        ComposeResult::kMissingValue);
    // 70000 lies beyond the 16-bit port range and is reported as kValueTooLong.
    add(
        "PortOutOfRange", [](TooLongCase& c) { c.config.proxy_port = 70000; },
        ComposeResult::kValueTooLong);
    return cases;
}

class TooLongValueTest : public ::testing::TestWithParam<TooLongCase> {};

// Both calls write to one string, and it still reads untouched at the end, so a refused request
// leaves the output as it was.
TEST_P(TooLongValueTest, IsRefusedBeforeComposition) {
    const TooLongCase& c = GetParam();
    CRequestComposer composer(c.config);
    std::string text = "untouched";
    EXPECT_EQ(composer.ComposeRegister(c.registration, &text), c.expected);
    EXPECT_EQ(composer.ComposeInvite(c.call, &text), c.expected);
    EXPECT_EQ(text, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Values, TooLongValueTest, ::testing::ValuesIn(TooLongCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The upper edges of the limits: a 29-digit number, a 43-character registration Call-ID, a
// 72-character invite Call-ID and a three-digit CSeq.
TEST_F(RequestComposerTest, LongestFittingValuesAreAccepted) {
    RegisterRequest registration = Registration(300);
    registration.number = std::string(29, '9');
    registration.call_id = std::string(43, 'a');
    registration.cseq = 999;
    EXPECT_EQ(composer_.ComposeRegister(registration, &text_), ComposeResult::kOk);
    EXPECT_NE(text_.find("From: <sip:" + std::string(29, '9') + "@"), std::string::npos);
    InviteRequest call = Call();
    call.dialled_number = std::string(29, '9');
    call.call_id = std::string(72, 'b');
    EXPECT_EQ(composer_.ComposeInvite(call, &text_), ComposeResult::kOk);
    EXPECT_TRUE(RoundTrips(text_));
}

// CSeq 999 fits but 1000 does not. A quote inside the user name cannot go into the quoted username
// field and is refused as too long. Credentials without a challenge are refused as missing.
TEST_F(RequestComposerTest, CSeqOverThreeDigitsAndUnquotableUserAreRefused) {
    RegisterRequest registration = Registration(300);
    registration.cseq = 1000;
    EXPECT_EQ(composer_.ComposeRegister(registration, &text_), ComposeResult::kValueTooLong);
    const DigestCredentials quoted{"57\"183", "8293"};
    registration.cseq = 2;
    registration.credentials = &quoted;
    registration.challenge = &kChallenge;
    EXPECT_EQ(composer_.ComposeRegister(registration, &text_), ComposeResult::kValueTooLong);
    registration.challenge = nullptr;
    EXPECT_EQ(composer_.ComposeRegister(registration, &text_), ComposeResult::kMissingValue);
}

}  // namespace
}  // namespace orvane::sip
