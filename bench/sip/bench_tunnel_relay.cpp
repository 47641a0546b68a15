// Datagrams per second through the tunnel relay in each header mode: a local media stack on
// 127.0.0.1 and a stand-in tunnel server on 127.0.0.2, both on loopback. Each iteration is one
// round trip, two datagrams through the relay (out wrapped, back unwrapped).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "sip/tunnel_relay.h"
#include "sip/udp_socket_data.h"

namespace {

using namespace orvane;

// A blocking UDP socket whose receives give up after a second, so nothing hangs.
int BoundSocket(const char* address, uint16_t& port) {
    // Port zero in the zeroed address lets the kernel pick a free port, which getsockname reads
    // back into port; the one-second SO_RCVTIMEO turns a lost datagram into a failed recv.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    port = ntohs(local.sin_port);
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

void SendTo(int fd, const std::string& bytes, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // Every datagram goes to INADDR_LOOPBACK at the given port, whichever address the sending
    // socket is bound to, so the media and server sockets both reach the relay the same way.
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

std::string IncomingFrame(bool binary, uint16_t localPort, const std::string& payload) {
    if (binary) {
        return std::string("\x7f\0\0\x01", 4) + static_cast<char>(localPort >> 8) +
               static_cast<char>(localPort & 0xff) + payload;
    }
    char header[21];
    std::snprintf(header, sizeof header, "%-15s%-5u", "127.0.0.1", localPort);
    return header + payload;
}

void BM_RelayRoundTrip(benchmark::State& state) {
    const bool binary = state.range(0) != 0;
    platform::StderrMessageBox boxes;
    auto relay = sip::MakeTunnelRelay(boxes);
    // Open reports success as 0 and StartReceiving as true; either failing skips the benchmark.
    if (relay->Open() != 0 || !relay->StartReceiving()) {
        state.SkipWithError("relay socket");
        return;
    }
    uint16_t mediaPort = 0;
    uint16_t serverPort = 0;
    const int media = BoundSocket("127.0.0.1", mediaPort);
    const int server = BoundSocket("127.0.0.2", serverPort);
    relay->SetBinaryHeader(binary);
    relay->SetProfileServer(1, "127.0.0.2", serverPort);
    relay->SetMediaDestination("10.9.8.7", 40000);
    relay->SetSignallingDestination("10.1.2.3", 5060, 5060);

    const std::string rtp(172, '\x80');  // 20 ms of G.711 with its RTP header
    // Built once and addressed to mediaPort, the port the media socket got, so the relay can hand
    // the unwrapped payload back to that socket.
    const std::string reply = IncomingFrame(binary, mediaPort, rtp);
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        SendTo(media, rtp, relay->LocalPort());
        // Each iteration goes media to relay to server, then server to relay to media; a timeout
        // on either recv ends the run with an error instead of hanging.
        if (::recv(server, buffer.data(), buffer.size(), 0) <= 0) {
            state.SkipWithError("the tunnel server got nothing");
            break;
        }
        SendTo(server, reply, relay->LocalPort());
        if (::recv(media, buffer.data(), buffer.size(), 0) <= 0) {
            state.SkipWithError("the media stack got nothing back");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
    ::close(media);
    ::close(server);
}
// Real time, since this thread mostly waits in recv while the relay does the forwarding; Arg 0 is
// the text header and 1 the binary one.
BENCHMARK(BM_RelayRoundTrip)->ArgName("binary")->Arg(0)->Arg(1)->UseRealTime();

void BM_WrapAndUnwrap(benchmark::State& state) {
    const bool binary = state.range(0) != 0;
    sip::TunnelProfile profile;
    profile.prefixByte = 0x5a;
    profile.prefixCount = 2;
    profile.shift = 13;
    const std::vector<uint8_t> rtp(172, 0x80);
    // WrapForTunnel writes into out and returns the bytes used; only that span is unwrapped, and
    // DoNotOptimize keeps the unwrap from being discarded.
    std::vector<uint8_t> out(sip::kTunnelForwardingBufferSize);
    const sip::RelayEndpoint destination{*sip::ParseIPv4("10.9.8.7"), 40000};
    for (auto _ : state) {
        const std::size_t size = sip::WrapForTunnel(binary, profile, 40002, destination, rtp, out);
        auto unwrapped =
            sip::UnwrapFromTunnel(binary, profile, std::span<uint8_t>(out.data(), size));
        benchmark::DoNotOptimize(unwrapped);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_WrapAndUnwrap)->ArgName("binary")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
