// Any datagram arriving on the NAT discovery sockets goes through the STUN parser.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sip/stun_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::sip::StunMessage message;
    std::string error;
    orvane::sip::ParseStunMessage(data, size, &message, &error);
    return 0;
}
