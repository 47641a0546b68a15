/*
 * Holds the fixed message texts: four REGISTER variants, two INVITEs that carry an SDP body, and
 * two SDP bodies. The REGISTER texts differ in two ways only: whether an Authorization line is
 * present, and whether the Contact binds with an expiry or is "Contact: *" with "Expires: 0".
 * Braced tokens such as {EX_VALUE}, {NAT_TYPE}, {RTP_IP}, {RTP_PORT}, {CODEC_LIST} and {PTIME} are
 * stored as literal text in these arrays.
 */
#include "sip/sip_templates.h"

namespace orvane::sip::templates {

// Every text keeps its exact bytes: the two spaces after "SIP/2.0/UDP", the space ending the
// REGISTER Via line and the space after the final empty line are part of what peers have always
// received.
//
// The unregistrations carry "Expires: 0" after "Contact: *": a registrar refuses "Contact: *"
// without it (RFC 3261 section 10.2.2), so the numbers were never unregistered.

// clang-format off
extern const char kRegisterWithAuthorizationWithExpiry[] =
    "REGISTER sip:111.111.111.111 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP  111.111.111.111:11111 \r\n"
    "From: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "To: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "Call-ID: 1111111111111111111111111111111111111111111@111.111.111.111\r\n"
    "CSeq: 111 REGISTER\r\n"
    "Authorization: Digest username=\"xxxxxxxx\", realm=\"realmxxxxxxxxxxxx\", algorithm=\"MD5\", uri=\"sip:user@example.com:xxxx\", nonce=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\", response=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"\r\n"
    "Contact: <sip:11111111111111111111111111111@111.111.111.111:11111;user=phone;transport=udp>;action=proxy;expires={EX_VALUE};nat={NAT_TYPE};deviceid=1\r\n"
    "User-Agent: Kavo-SIPPhone-v8.3.0\r\n"
    "Content-Length: 0\r\n"
    "\r\n ";

// Matches the authorized registration above, except that "Contact: *" with "Expires: 0" replaces
// the expiring Contact, which asks the registrar to drop every binding of the address. extern
// gives the const array external linkage; a namespace-scope const would otherwise be visible only
// in this file.
extern const char kRegisterWithAuthorizationUnregister[] =
    "REGISTER sip:111.111.111.111 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP  111.111.111.111:11111 \r\n"
    "From: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "To: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "Call-ID: 1111111111111111111111111111111111111111111@111.111.111.111\r\n"
    "CSeq: 111 REGISTER\r\n"
    "Authorization: Digest username=\"xxxxxxxx\", realm=\"realmxxxxxxxxxxxx\", algorithm=\"MD5\", uri=\"sip:user@example.com:xxxx\", nonce=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\", response=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"\r\n"
    "Contact: *\r\n"
    "Expires: 0\r\n"
    "User-Agent: Kavo-SIPPhone-v8.3.0\r\n"
    "Content-Length: 0\r\n"
    "\r\n ";

// Has no Authorization line: a registration that answers no challenge, with the expiring Contact
// carrying the {EX_VALUE} and {NAT_TYPE} tokens.
extern const char kRegisterWithExpiry[] =
    "REGISTER sip:111.111.111.111 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP  111.111.111.111:11111 \r\n"
    "From: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "To: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "Call-ID: 1111111111111111111111111111111111111111111@111.111.111.111\r\n"
    "CSeq: 111 REGISTER\r\n"
    "Contact: <sip:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx@111.111.111.111:11111;user=phone;transport=udp>;action=proxy;expires={EX_VALUE};nat={NAT_TYPE};deviceid=1\r\n"
    "User-Agent: Kavo-SIPPhone-v8.3.0\r\n"
    "Content-Length: 0\r\n"
    "\r\n ";

// An unregistration without an Authorization line; apart from that missing line it matches
// kRegisterWithAuthorizationUnregister byte for byte.
extern const char kRegisterUnregister[] =
    "REGISTER sip:111.111.111.111 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP  111.111.111.111:11111 \r\n"
    "From: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "To: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "Call-ID: 1111111111111111111111111111111111111111111@111.111.111.111\r\n"
    "CSeq: 111 REGISTER\r\n"
    "Contact: *\r\n"
    "Expires: 0\r\n"
    "User-Agent: Kavo-SIPPhone-v8.3.0\r\n"
    "Content-Length: 0\r\n"
    "\r\n ";

// An INVITE whose SDP offer follows the empty line after the headers, with Content-Type naming it
// as SDP. Unlike the REGISTER texts, its Via line has no trailing space.
extern const char kInvite[] =
    "INVITE sip:11111111111111111111111111111@111.111.111.111:11111;user=phone SIP/2.0\r\n"
    "Via: SIP/2.0/UDP  111.111.111.111:11111\r\n"
    "From: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "To: <sip:11111111111111111111111111111@111.111.111.111:11111;user=phone>\r\n"
    "Call-ID: 111111111111111111111111111111111111111111111111111111111111111111111111@111.111.111.111\r\n"
    "CSeq: 101 INVITE\r\n"
    "Max-Forwards: 70\r\n"
    "Contact: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "User-Agent: Kavo-SIPPhone-v8.3.0\r\n"
    "DeviceID: 1\r\n"
    "Content-Type: application/sdp\r\n"
    "Content-Length: 111\r\n"
    "\r\n"
    "v=0\r\n"
    "o=SIP-GW-UserAgent 0 0 IN IP4 111.111.111.111\r\n"
    "s=SIP Call\r\n"
    "c=IN IP4 111.111.111.111\r\n"
    "t=0 0\r\n"
    "m=audio 11111 RTP/AVP 4 0 8 101\r\n"
    "a=rtpmap:4 G723/8000\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:2 G726-32/8000\r\n"
    "a=rtpmap:18 G729/8000\r\n"
    "a=fmtp:101 0-16\r\n"
    "\r\n ";

// The INVITE sent after a proxy challenge. A Proxy-Authorization line is added before
// Content-Type, and CSeq rises from 101 to 102, because the repeated INVITE is a new transaction
// on the same Call-ID.
extern const char kInviteWithProxyAuthorization[] =
    "INVITE sip:11111111111111111111111111111@111.111.111.111:11111;user=phone SIP/2.0\r\n"
    "Via: SIP/2.0/UDP  111.111.111.111:11111\r\n"
    "From: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "To: <sip:11111111111111111111111111111@111.111.111.111:11111;user=phone>\r\n"
    "Call-ID: 111111111111111111111111111111111111111111111111111111111111111111111111@111.111.111.111\r\n"
    "CSeq: 102 INVITE\r\n"
    "Max-Forwards: 70\r\n"
    "Contact: <sip:11111111111111111111111111111@111.111.111.111:11111>\r\n"
    "User-Agent: Kavo-SIPPhone-v8.3.0\r\n"
    "DeviceID: 1\r\n"
    "Proxy-Authorization: Digest username=\"xxxxxxxx\", realm=\"realmxxxxxxxxxxxx\", algorithm=\"MD5\", uri=\"sip:user@example.com:xxxx;user=phone\", nonce=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\", response=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"\r\n"
    "Content-Type: application/sdp\r\n"
    "Content-Length: 111\r\n"
    "\r\n"
    "v=0\r\n"
    "o=SIP-GW-UserAgent 0 0 IN IP4 111.111.111.111\r\n"
    "s=SIP Call\r\n"
    "c=IN IP4 111.111.111.111\r\n"
    "t=0 0\r\n"
    "m=audio 11111 RTP/AVP 4 0 8 101\r\n"
    "a=rtpmap:4 G723/8000\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:2 G726-32/8000\r\n"
    "a=rtpmap:18 G729/8000\r\n"
    "a=fmtp:101 0-16\r\n"
    "\r\n ";

// An SDP body with no SIP headers. The m= line lists {CODEC_LIST} followed by payload type 101,
// which the rtpmap line declares as telephone-event with events 0-15. It ends on its last
// attribute line, with no empty line or trailing space.
extern const char kSdp[] =
    "v=0\r\n"
    "o=SIP-Nelm-UserAgent 0 0 IN IP4 {RTP_IP}\r\n"
    "s=SIP Call\r\n"
    "c=IN IP4 {RTP_IP}\r\n"
    "t=0 0\r\n"
    "m=audio {RTP_PORT} RTP/AVP {CODEC_LIST} 101\r\n"
    "a=rtpmap:4 G723/8000\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:18 G729/8000/1\r\n"
    "a=rtpmap:101 telephone-event/8000\r\n"
    "a=fmtp:101 0-15\r\n";

// Matches kSdp, plus a final a=ptime line whose {PTIME} token stands where SDP puts the packet
// duration in milliseconds.
extern const char kSdpWithPtime[] =
    "v=0\r\n"
    "o=SIP-Nelm-UserAgent 0 0 IN IP4 {RTP_IP}\r\n"
    "s=SIP Call\r\n"
    "c=IN IP4 {RTP_IP}\r\n"
    "t=0 0\r\n"
    "m=audio {RTP_PORT} RTP/AVP {CODEC_LIST} 101\r\n"
    "a=rtpmap:4 G723/8000\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:18 G729/8000/1\r\n"
    "a=rtpmap:101 telephone-event/8000\r\n"
    "a=fmtp:101 0-15\r\n"
    "a=ptime:{PTIME}\r\n";
// clang-format on

}  // namespace orvane::sip::templates
