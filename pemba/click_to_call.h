#pragma once
// The click-to-call datagram: the number's bytes, nothing else, sent from 127.0.0.1:65001 to the
// softphone's control socket on 127.0.0.1:65123.

#include <cstdint>
#include <string_view>

namespace orvane::pemba {

inline constexpr uint16_t kCallSourcePort = 65001;
inline constexpr uint16_t kCallDestinationPort = 65123;
// The number must fit a 200-byte buffer with its terminating zero.
inline constexpr size_t kMaxCallNumberBytes = 199;

// Sends the datagram once, without waiting for anything. False when it could not be sent.
bool SendCallDatagram(std::string_view number);

}  // namespace orvane::pemba
