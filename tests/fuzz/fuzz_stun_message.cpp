// Any datagram arriving on the NAT discovery sockets goes through the STUN parser.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "sip/stun_message.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The parser describes every rejected datagram on standard error; keep the run quiet.
    std::freopen("/dev/null", "w", stderr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::sip::StunMessage message;
    orvane::sip::ParseStunMessage(data, size, &message);
    return 0;
}
