#pragma once

namespace orvane::sip {

// The fixed host text written into Via, Contact and Call-ID hosts and, without NAT discovery,
// into the SDP.
inline constexpr char LOCAL_HOST_TEXT[] = "192.168.1.100";

}  // namespace orvane::sip
