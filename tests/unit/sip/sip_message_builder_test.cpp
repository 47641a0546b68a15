/*
 * Checks CSIPMessageBuilder, which builds a new SIP message from the text of an earlier one. It
 * covers responses to an incoming INVITE, the 200 OK with an SDP answer, and the ACK, CANCEL and
 * BYE that follow our own requests or their answers. kIncomingInvite is a caller's INVITE that
 * came through one proxy, and kBusyAnswer is a final answer to our own INVITE that passed two.
 * Reading a digest challenge and computing its response are checked as well.
 */
#include <gtest/gtest.h>

#include "sip/digest_auth.h"
#include "sip/sip_message_builder.h"
#include "unit/sip/sip_text.h"

namespace orvane::sip {
namespace {

using test::CrLfLines;
using test::RoundTrips;

// proxy_port is left unset, yet the ACK, CANCEL and BYE request-URIs all end in :5060.
ComposerConfig Config() {
    ComposerConfig config;
    config.proxy_host = "10.0.0.1";
    config.local_sip_port = 5062;
    return config;
}

// Content-Length 5 is the body v=0 plus its CRLF.
const std::string kIncomingInvite = CrLfLines({
    "INVITE sip:15551230000@192.168.1.100:5062 SIP/2.0",
    "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bKproxy",
    "Via: SIP/2.0/UDP 10.0.0.9:5070;branch=z9hG4bKcaller",
    "Record-Route: <sip:10.0.0.1;lr>",
    "From: \"Alice\" <sip:4930123456@10.0.0.9>;tag=a1",
    "To: <sip:15551230000@10.0.0.1>",
    "Call-ID: f00@10.0.0.9",
    "CSeq: 7 INVITE",
    "Contact: <sip:4930123456@10.0.0.9:5070>",
    "Content-Type: application/sdp",
    "Content-Length: 5",
    "",
    "v=0",
});

// Two Record-Routes and a Contact give the ACK a route set to reverse, and CSeq 102 gives BYE its
// next number.
const std::string kBusyAnswer = CrLfLines({
    "SIP/2.0 486 Busy Here",
    "Via: SIP/2.0/UDP 192.168.1.100:5062;branch=z9hG4bKabc",
    "Record-Route: <sip:10.0.0.1;lr>",
    "Record-Route: <sip:10.0.0.2;lr>",
    "From: <sip:15551230000@10.0.0.1:5060>;tag=abc",
    "To: <sip:4930123456@10.0.0.1:5060;user=phone>;tag=zz",
    "Call-ID: abc@192.168.1.100",
    "CSeq: 102 INVITE",
    "Contact: <sip:4930123456@10.0.0.5:5080>",
    "Content-Length: 0",
    "",
});

class SIPMessageBuilderTest : public ::testing::Test {
  protected:
    CSIPMessageBuilder builder_{Config()};
    std::string text_;
};

// Every Via is copied in order, To comes before From and gains no tag, and Record-Route, Contact
// and the body are dropped.
TEST_F(SIPMessageBuilderTest, PlainResponseCopiesViasToFromCallIdAndCSeqWithoutToTag) {
    ASSERT_EQ(builder_.ComposeResponse(kIncomingInvite, "SIP/2.0 100 Trying", ResponseKind::kPlain,
                                       &text_),
              ComposeResult::kOk);
    EXPECT_EQ(text_, CrLfLines({
                         "SIP/2.0 100 Trying",
                         "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bKproxy",
                         "Via: SIP/2.0/UDP 10.0.0.9:5070;branch=z9hG4bKcaller",
                         "To: <sip:15551230000@10.0.0.1>",
                         "From: \"Alice\" <sip:4930123456@10.0.0.9>;tag=a1",
                         "Call-ID: f00@10.0.0.9",
                         "CSeq: 7 INVITE",
                         "Content-Length: 0",
                         "",
                     }));
}

// The Contact carries our address with port 5060 and expires=0, and a separate Expires: 0 follows.
TEST_F(SIPMessageBuilderTest, OkToCancelOrNotifyAddsContactAndExpiresLines) {
    ASSERT_EQ(builder_.ComposeResponse(kIncomingInvite, "SIP/2.0 200 OK",
                                       ResponseKind::kWithContactAndExpires, &text_),
              ComposeResult::kOk);
    EXPECT_TRUE(text_.ends_with(
        CrLfLines({"CSeq: 7 INVITE",
                   "Contact: <sip:192.168.1.100:5060;user=phone;transport=udp>;action=proxy;"
                   "expires=0",
                   "Expires: 0", "Content-Length: 0", ""})))
        << text_;
    EXPECT_TRUE(text_.starts_with("SIP/2.0 200 OK\r\n"));
}

// Text that does not parse gives kTemplateNotParsed. A status line that carries a line break and
// an extra header is refused as kMissingValue.
TEST_F(SIPMessageBuilderTest, ResponseToAnUnreadableRequestIsRefused) {
    EXPECT_EQ(
        builder_.ComposeResponse("garbage", "SIP/2.0 100 Trying", ResponseKind::kPlain, &text_),
        ComposeResult::kTemplateNotParsed);
    EXPECT_EQ(builder_.ComposeResponse(kIncomingInvite, "SIP/2.0 100 Trying\r\nX: y",
                                       ResponseKind::kPlain, &text_),
              ComposeResult::kMissingValue);
}

TEST_F(SIPMessageBuilderTest, AckRoutesBackThroughReversedRecordRoutesThenTheContact) {
    ASSERT_EQ(builder_.ComposeAck(kBusyAnswer, "4930123456", &text_), ComposeResult::kOk);
    EXPECT_EQ(text_, CrLfLines({
                         "ACK sip:4930123456@10.0.0.1:5060 SIP/2.0",
                         "Via: SIP/2.0/UDP 192.168.1.100:5062;branch=z9hG4bKabc",
                         "Route: <sip:10.0.0.2;lr>",
                         "Route: <sip:10.0.0.1;lr>",
                         "Route: <sip:4930123456@10.0.0.5:5080>",
                         "From: <sip:15551230000@10.0.0.1:5060>;tag=abc",
                         "To: <sip:4930123456@10.0.0.1:5060;user=phone>;tag=zz",
                         "Call-ID: abc@192.168.1.100",
                         "CSeq: 102 ACK",
                         "Contact: <sip:4930123456@10.0.0.5:5080>",
                         "Content-Length: 0",
                         "",
                     }));
    EXPECT_TRUE(RoundTrips(text_));
}

// The branch, From and To are the INVITE's. Content-Type and the body are dropped, and the
// INVITE's Contact shows up as a Record-Route line.
TEST_F(SIPMessageBuilderTest, CancelKeepsTheInvitesCSeqNumberAndHasNoBody) {
    const std::string invite = CrLfLines({
        "INVITE sip:4930123456@10.0.0.1:5060;user=phone SIP/2.0",
        "Via: SIP/2.0/UDP 192.168.1.100:5062;branch=z9hG4bKabc",
        "From: <sip:15551230000@10.0.0.1:5060>;tag=abc",
        "To: <sip:4930123456@10.0.0.1:5060;user=phone>",
        "Call-ID: abc@192.168.1.100",
        "CSeq: 102 INVITE",
        "Contact: <sip:15551230000@192.168.1.100:5062>",
        "Content-Type: application/sdp",
        "Content-Length: 5",
        "",
        "v=0",
    });
    ASSERT_EQ(builder_.ComposeCancel(invite, "4930123456", &text_), ComposeResult::kOk);
    EXPECT_EQ(text_, CrLfLines({
                         "CANCEL sip:4930123456@10.0.0.1:5060 SIP/2.0",
                         "Via: SIP/2.0/UDP 192.168.1.100:5062;branch=z9hG4bKabc",
                         "Record-Route: <sip:15551230000@192.168.1.100:5062>",
                         "From: <sip:15551230000@10.0.0.1:5060>;tag=abc",
                         "To: <sip:4930123456@10.0.0.1:5060;user=phone>",
                         "Call-ID: abc@192.168.1.100",
                         "CSeq: 102 CANCEL",
                         "Content-Length: 0",
                         "",
                     }));
}

// The Contact takes the user from the caller's From with our address and port. The body shows our
// address with codec index 0, offered alone with 101.
TEST_F(SIPMessageBuilderTest,
       OkToInviteCarriesTheAnswerOurContactOurToTagAndTheRecordRoutesUnchanged) {
    ASSERT_EQ(builder_.ComposeInviteOk(kIncomingInvite, {0, 16000, "203.0.113.5", false}, &text_),
              ComposeResult::kOk);
    // Against 286 for the offer, the m= list is 7 bytes shorter and each of the two addresses 2
    // bytes shorter, giving 275.
    EXPECT_EQ(text_, CrLfLines({
                         "SIP/2.0 200 OK",
                         "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bKproxy",
                         "Via: SIP/2.0/UDP 10.0.0.9:5070;branch=z9hG4bKcaller",
                         "Record-Route: <sip:10.0.0.1;lr>",
                         "From: \"Alice\" <sip:4930123456@10.0.0.9>;tag=a1",
                         // Our tag, the start of the MD5 of the Call-ID.
                         "To: <sip:15551230000@10.0.0.1>;tag=a2b0537fd88813a6",
                         "Call-ID: f00@10.0.0.9",
                         "CSeq: 7 INVITE",
                         "Contact: <sip:4930123456@192.168.1.100:5062>",
                         "Content-Type: application/sdp",
                         "Content-Length:   275",
                         "",
                         "v=0",
                         "o=SIP-Nelm-UserAgent 0 0 IN IP4 203.0.113.5",
                         "s=SIP Call",
                         "c=IN IP4 203.0.113.5",
                         "t=0 0",
                         "m=audio 16000 RTP/AVP 4 101",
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

// 30 is the length of the To header value that is replaced, so only ;tag=ours is appended.
TEST_F(SIPMessageBuilderTest, OkToAReInviteKeepsTheToTagTheDialogHas) {
    std::string reinvite = kIncomingInvite;
    reinvite.replace(reinvite.find("To: <sip:15551230000@10.0.0.1>"), 30,
                     "To: <sip:15551230000@10.0.0.1>;tag=ours");
    ASSERT_EQ(builder_.ComposeInviteOk(reinvite, {1, 16000, "203.0.113.5", true}, &text_),
              ComposeResult::kOk);
    EXPECT_NE(text_.find("\r\nTo: <sip:15551230000@10.0.0.1>;tag=ours\r\n"), std::string::npos)
        << text_;
}

// Cuts the INVITE just before Content-Type and ends it with an empty body.
TEST_F(SIPMessageBuilderTest, OkToInviteWithoutBodyIsNotBuilt) {
    std::string without_body = kIncomingInvite.substr(0, kIncomingInvite.find("Content-Type"));
    without_body += "Content-Length: 0\r\n\r\n";
    EXPECT_EQ(builder_.ComposeInviteOk(without_body, {1, 16000, "203.0.113.5", true}, &text_),
              ComposeResult::kNoBody);
}

// Passing true and the INVITE builds the callee's BYE. Our tagged To becomes From, the caller's
// From becomes To, and CSeq 7 becomes 8.
TEST_F(SIPMessageBuilderTest,
       ByeOfAnAnsweredCallSwapsFromAndToRoutesToTheCallerAndTakesTheNextCSeq) {
    std::string ok;
    ASSERT_EQ(builder_.ComposeInviteOk(kIncomingInvite, {1, 16000, "203.0.113.5", true}, &ok),
              ComposeResult::kOk);
    ASSERT_EQ(builder_.ComposeBye(ok, "4930123456", true, &text_, kIncomingInvite),
              ComposeResult::kOk);
    // The callee's route: the INVITE's Record-Route in order, then the caller's Contact.
    EXPECT_EQ(text_, CrLfLines({
                         "BYE sip:4930123456@10.0.0.1:5060 SIP/2.0",
                         "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bKproxy",
                         "Via: SIP/2.0/UDP 10.0.0.9:5070;branch=z9hG4bKcaller",
                         "Route: <sip:10.0.0.1;lr>",
                         "Route: <sip:4930123456@10.0.0.9:5070>",
                         "From: <sip:15551230000@10.0.0.1>;tag=a2b0537fd88813a6",
                         "To: \"Alice\" <sip:4930123456@10.0.0.9>;tag=a1",
                         "Call-ID: f00@10.0.0.9",
                         "CSeq: 8 BYE",
                         "Content-Length: 0",
                         "",
                     }));
}

TEST_F(SIPMessageBuilderTest, TwoProxiesRecordRoutesStayInOrderInTheOkAndTheCalleesBye) {
    std::string invite = kIncomingInvite;
    invite.replace(invite.find("Record-Route: <sip:10.0.0.1;lr>\r\n"), 0,
                   "Record-Route: <sip:10.0.0.7;lr>\r\n");
    std::string ok;
    ASSERT_EQ(builder_.ComposeInviteOk(invite, {1, 16000, "203.0.113.5", true}, &ok),
              ComposeResult::kOk);
    EXPECT_NE(ok.find("\r\nRecord-Route: <sip:10.0.0.7;lr>\r\nRecord-Route: <sip:10.0.0.1;lr>\r\n"
                      "From: "),
              std::string::npos)
        << ok;
    ASSERT_EQ(builder_.ComposeBye(ok, "4930123456", true, &text_, invite), ComposeResult::kOk);
    EXPECT_NE(text_.find("\r\nRoute: <sip:10.0.0.7;lr>\r\nRoute: <sip:10.0.0.1;lr>\r\n"
                         "Route: <sip:4930123456@10.0.0.9:5070>\r\nFrom: "),
              std::string::npos)
        << text_;
    EXPECT_TRUE(RoundTrips(text_));
}

// With false, From and To stay as they are, and CSeq 102 of the answer becomes 103.
TEST_F(SIPMessageBuilderTest, ByeOfAnOutgoingCallKeepsFromAndTo) {
    std::string answered = kBusyAnswer;
    answered.replace(0, answered.find("\r\n"), "SIP/2.0 200 OK");
    ASSERT_EQ(builder_.ComposeBye(answered, "4930123456", false, &text_), ComposeResult::kOk);
    EXPECT_NE(text_.find("\r\nFrom: <sip:15551230000@10.0.0.1:5060>;tag=abc\r\n"),
              std::string::npos);
    EXPECT_NE(text_.find("\r\nCSeq: 103 BYE\r\n"), std::string::npos);
    EXPECT_TRUE(RoundTrips(text_));
}

// Without a Call-ID, ACK, CANCEL and BYE are all refused. Empty text cannot be parsed, and an
// empty number is missing.
TEST_F(SIPMessageBuilderTest, DerivedMessagesRefuseMessagesMissingHeaders) {
    const std::string no_call_id = CrLfLines({
        "SIP/2.0 486 Busy Here",
        "Via: SIP/2.0/UDP 192.168.1.100:5062;branch=z9hG4bKabc",
        "From: <sip:1@10.0.0.1>;tag=abc",
        "To: <sip:2@10.0.0.1>",
        "CSeq: 102 INVITE",
        "Content-Length: 0",
        "",
    });
    EXPECT_NE(builder_.ComposeAck(no_call_id, "2", &text_), ComposeResult::kOk);
    EXPECT_NE(builder_.ComposeCancel(no_call_id, "2", &text_), ComposeResult::kOk);
    EXPECT_NE(builder_.ComposeBye(no_call_id, "2", false, &text_), ComposeResult::kOk);
    EXPECT_EQ(builder_.ComposeAck("", "2", &text_), ComposeResult::kTemplateNotParsed);
    EXPECT_EQ(builder_.ComposeAck(kBusyAnswer, "", &text_), ComposeResult::kMissingValue);
}

// Only the first of the two Proxy-Authenticate headers is read. Realm and nonce keep their quotes,
// and the digest equals the Proxy-Authorization value the composer test expects for the same
// INVITE URI. An answer with no challenge yields an empty result.
TEST(DigestChallengeTest, ReadsTheFirstChallengeAndComputesTheDigestWithoutQuotes) {
    const std::string challenge = CrLfLines({
        "SIP/2.0 407 Proxy Authentication Required",
        "Via: SIP/2.0/UDP 192.168.1.100:5062;branch=z9hG4bKabc",
        "From: <sip:1@10.0.0.1>;tag=abc",
        "To: <sip:2@10.0.0.1>;tag=x",
        "Call-ID: abc@192.168.1.100",
        "CSeq: 101 INVITE",
        "Proxy-Authenticate: Digest realm=\"sip.example\", nonce=\"abc123\"",
        "Proxy-Authenticate: Digest realm=\"other\", nonce=\"zzz\"",
        "Content-Length: 0",
        "",
    });
    const auto read = ReadDigestChallenge(challenge);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->realm, "\"sip.example\"");
    EXPECT_EQ(read->nonce, "\"abc123\"");
    EXPECT_EQ(DigestResponse({"57183046", "8293"}, *read, "INVITE",
                             "sip:4930123456@10.0.0.1:5060;user=phone"),
              "3eb34fd19ea2a3f694b0183336312516");
    EXPECT_FALSE(ReadDigestChallenge(kBusyAnswer));
}

}  // namespace
}  // namespace orvane::sip
