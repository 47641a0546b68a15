/*
 * Translates errno values into the Windows Sockets numbering and picks the message key for some of
 * those codes. Several errno values share one code (EACCES and EPERM, EMFILE and ENFILE, ENOBUFS
 * and ENOMEM, among others), so the mapping cannot be reversed.
 */
#include "platform/wsa_errors.h"

#include <cerrno>

namespace orvane::platform {

int wsaErrorFromErrno(int error_number) {
    switch (error_number) {
        case 0:
            return WSA_OK;
        case EINTR:
            return WSAEINTR;
        case EACCES:
        case EPERM:
            return WSAEACCES;
        case EFAULT:
            return WSAEFAULT;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        case EAGAIN:
            return WSAEWOULDBLOCK;
        case EINPROGRESS:
        case EALREADY:
            return WSAEINPROGRESS;
        case ENOTSOCK:
        case EBADF:
            return WSAENOTSOCK;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ECONNRESET:
            return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM:
            return WSAENOBUFS;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        // Any errno not listed becomes WSA_UNKNOWN (10000), not 0.
        default:
            return WSA_UNKNOWN;
    }
}

// Expects a Windows Sockets code, so an errno must pass through wsaErrorFromErrno first.
const char* wsaErrorLanguageKey(int wsa_error) {
    switch (wsa_error) {
        // wsaErrorFromErrno never returns WSANOTINITIALISED; this key is reached only by a code
        // set some other way.
        case WSANOTINITIALISED:
            return "IDS_SOCK_WSANOTINITIALISED_ERR";
        case WSAENETDOWN:
            return "IDS_SOCK_WSAENETDOWN_ERR";
        case WSAEADDRINUSE:
            return "IDS_SOCK_WSAEADDRINUSE_ERR";
        case WSAEADDRNOTAVAIL:
            return "IDS_SOCK_WSAEADDRNOTAVAIL_ERR";
        case WSAEFAULT:
            return "IDS_SOCK_WSAEFAULT_ERR";
        case WSAEINPROGRESS:
            return "IDS_SOCK_WSAEINPROGRESS_ERR";
        case WSAEINVAL:
            return "IDS_SOCK_WSAEINVAL_ERR";
        case WSAENOBUFS:
            return "IDS_SOCK_WSAENOBUFS_ERR";
        // The keys are string literals, so the caller never frees them; any other code,
        // WSA_UNKNOWN included, gets an empty text.
        default:
            return "";
    }
}

}  // namespace orvane::platform
