#pragma once
// Window messages the SIP engine posts to the main window, and the event codes of WM_SIP_EVENT.

#include <cstdint>

#include "platform/message_target.h"

namespace orvane::sip {

inline constexpr uint32_t WM_SIP_EVENT = platform::WM_USER + 1;
inline constexpr uint32_t WM_SIP_SOCKET_FAILED = platform::WM_USER + 2;
inline constexpr uint32_t WM_SIP_CALL_TIMEOUT = platform::WM_USER + 3;
inline constexpr uint32_t WM_SIP_TEST_RESULT = platform::WM_USER + 5;
inline constexpr uint32_t WM_SIP_CONTROL_DATAGRAM = platform::WM_USER + 53;
// The far end sent a telephone event (RFC 4733) during the call; wParam is its key character.
inline constexpr uint32_t WM_SIP_DTMF_RECEIVED = platform::WM_USER + 54;
inline constexpr uint32_t WM_SIP_CONTENT_LIST = platform::WM_USER + 126;

// wParam of WM_SIP_EVENT; final failure statuses (300 and above) are posted as they arrive.
enum SipEvent : int {
    kEventConnecting = 2,
    kEventComposeFailed = 5,
    kEventRinging = 180,
    kEventProgress = 183,
    kEventConnected = 200,
    kEventFarSdpUnreadable = 488,
    kEventCallEnding = 1000,
    kEventCancelSent = 2000,
    kEventCallOver = 2001,
    kEventCallerCancelled = 2002,
    kEventVoiceMailYes = 2003,
    kEventVoiceMailNo = 2004,
    kEventFarEndEnded = 2005,
    kEventContentDownload = 2006,
    kEventIncomingCall = 3000,
};

// The message's name as the console prints it; null for a number that is not the engine's.
const char* WindowMessageName(uint32_t msg);

}  // namespace orvane::sip
