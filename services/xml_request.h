#pragma once
// The XML requests of the service exchanges: the two envelopes, the request identifiers, the
// GET address with the envelope as query, the POST header line and the transaction stamps.

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace orvane::services {

// Request identifiers of envelope B (and the rate request).
inline constexpr const char* kRequestRate = "139";
inline constexpr const char* kRequestContact = "616";
inline constexpr const char* kRequestContactPhone = "620";
inline constexpr const char* kRequestContactRetrieve = "630";
inline constexpr const char* kRequestMessageAck = "754";

// The dialer version sent with the login and the content query.
inline constexpr const char* kDialerVersion = "8.3.0.6";

// Child elements in order; values are inserted as they are.
using XmlElements = std::vector<std::pair<std::string, std::string>>;

std::string XmlElementsText(const XmlElements& elements);

// Envelope A: <Send><Main> children </Main></Send>.
std::string EnvelopeA(const XmlElements& children);

struct EnvelopeBFields {
    std::string transId;
    std::string requestId;
    bool phoneBook = false;  // adds <Signature /> and <AgentID>
    std::string agentId;
    XmlElements parameters;
};

// Envelope B: TransID, [Signature], KeepTrans 1, RequestID, [AgentID], then Parameters.
std::string EnvelopeB(const EnvelopeBFields& fields);

// Percent-encodes every byte a URL query cannot carry as it is (anything but letters, digits
// and "-._~/:,;!*'()@$"), so a web server decodes it back to the same text.
std::string PercentEncodeQuery(const std::string& text);

// service address + "?strXML=" + the encoded envelope [+ suffix, e.g. "&showagent=1"].
std::string GetRequestAddress(const std::string& service, const std::string& envelope,
                              const std::string& suffix = {});

// The POST header line: "User-Agent:Orvane/b8.0/" + client tag.
std::string PostHeaders(const std::string& client_tag);

// The client tag of content requests: the first ";" item of the login's DID_STRING, cut
// before its first ",".
std::string InboundNumberTag(const std::string& did_string);

// Local time stamp "%02d%02d%04d%02d%02d%02d%03ld": day, month, year, hour, minute, second,
// milliseconds.
std::string TransactionStamp(const std::tm& local_time, long milliseconds);
std::string TransactionStampNow();

}  // namespace orvane::services
