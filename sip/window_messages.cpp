/*
 * Maps the SIP engine's window message numbers to their constant names for console output. Any
 * other number gives null, so callers must check the result before printing it.
 */
#include "sip/window_messages.h"

namespace orvane::sip {

const char* WindowMessageName(uint32_t msg) {
    // Only the seven listed messages have names, so an unlisted number between them, such as
    // WM_USER + 4, falls to default and gives null.
    switch (msg) {
        case WM_SIP_EVENT:
            return "WM_SIP_EVENT";
        case WM_SIP_SOCKET_FAILED:
            return "WM_SIP_SOCKET_FAILED";
        case WM_SIP_CALL_TIMEOUT:
            return "WM_SIP_CALL_TIMEOUT";
        case WM_SIP_TEST_RESULT:
            return "WM_SIP_TEST_RESULT";
        case WM_SIP_CONTROL_DATAGRAM:
            return "WM_SIP_CONTROL_DATAGRAM";
        case WM_SIP_DTMF_RECEIVED:
            return "WM_SIP_DTMF_RECEIVED";
        case WM_SIP_CONTENT_LIST:
            return "WM_SIP_CONTENT_LIST";
        default:
            return nullptr;
    }
}

}  // namespace orvane::sip
