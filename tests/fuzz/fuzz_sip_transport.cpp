// Datagrams that reach the tunnel relay from the network: unwrapping with any framing, then
// wrapping the payload again as a local stack's datagram.
// Input: binary-header flag, prefix byte, prefix count, shift, then the datagram.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sip/tunnel_relay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    using namespace orvane::sip;
    const bool binary = (data[0] & 1) != 0;
    TunnelProfile profile;
    profile.prefixByte = data[1];
    profile.prefixCount = data[2];
    profile.shift = static_cast<int8_t>(data[3]) * 3;
    std::vector<uint8_t> datagram(data + 4, data + size);
    const auto unwrapped = UnwrapFromTunnel(binary, profile, datagram);
    if (!unwrapped) {
        return 0;
    }
    const auto* begin = datagram.data();
    if (unwrapped->payload.data() < begin ||
        unwrapped->payload.data() + unwrapped->payload.size() > begin + datagram.size() ||
        unwrapped->payload.empty() || unwrapped->localPort == 0) {
        std::abort();
    }
    std::vector<uint8_t> out(kTunnelForwardingBufferSize);
    const RelayEndpoint destination{0x0100007f, unwrapped->localPort};
    const std::size_t wrapped =
        WrapForTunnel(binary, profile, unwrapped->localPort, destination, unwrapped->payload, out);
    if (wrapped > out.size()) {
        std::abort();
    }
    return 0;
}
