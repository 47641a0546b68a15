/*
 * Turns an envelope into a one-line POST body by enciphering it with the content cipher and
 * dropping the Base64 line breaks.
 */
#include "services/content_request.h"

#include <algorithm>

#include "services/content_cipher.h"

namespace orvane::services {

std::optional<std::string> EncipherContentEnvelope(const std::string& envelope,
                                                   const std::string& content_key) {
    std::string base64;
    // Any result other than kOk gives nothing, never partial text.
    if (EncryptContent(envelope, content_key, base64) != ContentCipherResult::kOk) {
        return std::nullopt;
    }
    // The lines are concatenated: no line breaks in the body.
    base64.erase(
        std::remove_if(base64.begin(), base64.end(), [](char c) { return c == '\n' || c == '\r'; }),
        base64.end());
    return base64;
}

}  // namespace orvane::services
