/*
 * Turns a failed bind's error code into a message box for the user and passes the code back
 * unchanged.
 */
#include "sip/udp_socket_error.h"

#include <string>

#include "platform/wsa_errors.h"
#include "skin/messages_map.h"

namespace orvane::sip {

int ReportSocketBindFailure(platform::MessageBoxService& messageBoxes, int wsaError) {
    const std::string key = platform::wsaErrorLanguageKey(wsaError);
    // When the code has no key, no box is shown, but the code is still returned.
    if (key.empty()) {
        return wsaError;
    }
    auto& texts = skin::CMessagesMap::Instance();
    messageBoxes.show(
        {texts.GetText("APP_NAME"), texts.GetText(key), platform::MessageBoxIcon::Error});
    return wsaError;
}

}  // namespace orvane::sip
