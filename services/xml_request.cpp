/*
 * Builds the text of the service requests: envelopes from ordered name/value pairs, the GET
 * address carrying the percent-encoded envelope, the User-Agent header line, the inbound number
 * tag and the transaction stamp from the local clock. Names and values go into the XML without
 * escaping.
 */
#include "services/xml_request.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace orvane::services {

std::string XmlElementsText(const XmlElements& elements) {
    std::string text;
    for (const auto& [name, value] : elements) {
        // Example: the pair ("UserID", "7") gives "<UserID>7</UserID>".
        text += "<" + name + ">" + value + "</" + name + ">";
    }
    return text;
}

std::string EnvelopeA(const XmlElements& children) {
    return "<Send><Main>" + XmlElementsText(children) + "</Main></Send>";
}

std::string EnvelopeB(const EnvelopeBFields& fields) {
    std::string text = "<Send><Main>";
    text += "<TransID>" + fields.transId + "</TransID>";
    // The phone-book flag adds the empty Signature before KeepTrans and the AgentID after
    // RequestID, in the order the header lists.
    if (fields.phoneBook) {
        text += "<Signature />";
    }
    text += "<KeepTrans>1</KeepTrans>";
    text += "<RequestID>" + fields.requestId + "</RequestID>";
    if (fields.phoneBook) {
        text += "<AgentID>" + fields.agentId + "</AgentID>";
    }
    text += "</Main><Parameters>" + XmlElementsText(fields.parameters) + "</Parameters></Send>";
    return text;
}

std::string PercentEncodeQuery(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr const char* kKept = "-._~/:,;!*'()@$";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The null byte is excluded because strchr would otherwise match the terminator of kKept.
        if (alnum || (c != '\0' && std::strchr(kKept, c) != nullptr)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // The high and low nibbles each select a hex digit: a space (0x20) becomes "%20" and
            // "<" (0x3C) becomes "%3C".
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::string GetRequestAddress(const std::string& service, const std::string& envelope,
                              const std::string& suffix) {
    return service + "?strXML=" + PercentEncodeQuery(envelope) + suffix;
}

std::string PostHeaders(const std::string& client_tag) {
    return "User-Agent:Orvane/b8.0/" + client_tag;
}

std::string InboundNumberTag(const std::string& did_string) {
    // Example: "123,4;567" gives "123,4" and then "123"; with neither separator the whole string
    // is returned.
    const std::string first = did_string.substr(0, did_string.find(';'));
    return first.substr(0, first.find(','));
}

std::string TransactionStamp(const std::tm& t, long milliseconds) {
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, so both are adjusted; every field is
    // zero-padded, with three digits for the milliseconds.
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d%03ld", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, milliseconds);
    return text;
}

std::string TransactionStampNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds come from the same time point as the seconds, so the stamp never mixes two
    // clock readings.
    const long millis = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm local{};
    // localtime_r fills the local copy instead of the shared buffer that localtime uses.
    localtime_r(&seconds, &local);
    return TransactionStamp(local, millis);
}

}  // namespace orvane::services
