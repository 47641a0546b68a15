#pragma once
// Window messages of the service exchanges: the completion messages the transfer workers post,
// and the main-window messages the login and balance handling post.

#include <cstdint>

#include "platform/message_target.h"

namespace orvane::services {

using platform::WM_USER;

// A close request to a window.
inline constexpr uint32_t WM_CLOSE = 0x0010;
// The SIP event message; the login posts status codes with it.
inline constexpr uint32_t WM_SIP_EVENT = WM_USER + 1;  // 1025
// Shows the login dialog again.
inline constexpr uint32_t WM_SHOW_LOGIN_AGAIN = WM_USER + 4;  // 1028

// Completion messages.
inline constexpr uint32_t WM_LOGIN_RESPONSE = 1046;
inline constexpr uint32_t WM_BALANCE_RESPONSE = 1048;
inline constexpr uint32_t WM_FILE_DOWNLOADED = WM_USER + 51;  // 1075
inline constexpr uint32_t WM_CONTENT_QUEUE = 1076;  // wParam 1: content query; else next file
inline constexpr uint32_t WM_CONTENT_QUERY_RESPONSE = 1078;
inline constexpr uint32_t WM_RATE_RESPONSE = 1080;
inline constexpr uint32_t WM_NOTIFICATION_SET_TONE = 1147;
inline constexpr uint32_t WM_NOTIFICATION_SET_TONE_TOO = 1148;
inline constexpr uint32_t WM_SIP_CONTENT_LIST = 1150;
inline constexpr uint32_t WM_CONTENT_LIST_RESPONSE = 1151;
inline constexpr uint32_t WM_CONTENT_DOWNLOADED = 1152;
inline constexpr uint32_t WM_MESSAGE_ACK_AGAIN = 1153;
inline constexpr uint32_t WM_MESSAGE_ACK_RESPONSE = 1154;
inline constexpr uint32_t WM_CONTACT_ADD_RESPONSE = 1174;
inline constexpr uint32_t WM_CONTACT_ADD_PHONE_RESPONSE = 1175;
inline constexpr uint32_t WM_CONTACT_RETRIEVE_RESPONSE = 1176;
inline constexpr uint32_t WM_CONTACT_DELETE_RESPONSE = 1177;
inline constexpr uint32_t WM_CONTACT_UPDATE_RESPONSE = 1178;

// Status codes posted with WM_SIP_EVENT.
inline constexpr uint32_t kStatusLoggingIn = 8;
inline constexpr uint32_t kStatusLineDown = 2001;

}  // namespace orvane::services
