#pragma once
// Socket error codes in the Windows Sockets numbering, which the messages and the logic of the
// SIP transport speak; errno values are mapped at the socket boundary.

namespace orvane::platform {

enum WsaError : int {
    WSA_OK = 0,
    WSAEINTR = 10004,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAENOTSOCK = 10038,
    WSAEMSGSIZE = 10040,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTUNREACH = 10065,
    WSANOTINITIALISED = 10093,
    WSA_UNKNOWN = 10000,  // an errno with no counterpart
};

// The Windows Sockets code for an errno value (0 for 0).
int wsaErrorFromErrno(int error_number);

// The language key of the message shown for a socket error ("IDS_SOCK_WSAEADDRINUSE_ERR"),
// or an empty text for codes that have no message of their own.
const char* wsaErrorLanguageKey(int wsa_error);

}  // namespace orvane::platform
