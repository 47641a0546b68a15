// Time from the call command to the INVITE on the wire, and from a 200 OK on the wire to the
// ACK, with a loopback socket as the proxy.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "mediaengine/mediaengine.h"
#include "platform/message_box.h"
#include "sip/sip_client.h"

namespace {

using namespace orvane::sip;
using Clock = std::chrono::steady_clock;

// A loopback UDP socket standing in for the SIP proxy: it binds a kernel-chosen port, and its
// receives give up after two seconds.
class Proxy final {
  public:
    Proxy() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in local = Address(0);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t size = sizeof local;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
        timeval wait{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    // Closing on destruction is what lets FreePort hand its port back.
    ~Proxy() { ::close(fd_); }
    int port() const { return port_; }
    static sockaddr_in Address(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return address;
    }
    void Send(int port, const std::string& text) const {
        const sockaddr_in to = Address(port);
        ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }
    // The next datagram that starts with prefix (keep-alives and others are skipped).
    std::optional<std::string> Receive(const std::string& prefix) const {
        char buffer[4096];
        // At most 20 datagrams are read; a two-second timeout or 20 non-matching datagrams give
        // nullopt, so a single call can wait up to 40 seconds.
        for (int i = 0; i < 20; ++i) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got < 0) {
                return std::nullopt;
            }
            std::string text(buffer, static_cast<std::size_t>(got));
            if (text.starts_with(prefix)) {
                return text;
            }
        }
        return std::nullopt;
    }

  private:
    int fd_;
    int port_ = 0;
};

// A response to the request: its Via to CSeq lines, a To tag, and an optional SDP body.
std::string Response(const std::string& request, const std::string& status,
                     const std::string& sdp = {}) {
    // Copies the request from its Via line up to, but not including, its Contact line, so the
    // request must hold both, in that order.
    const auto from = request.find("Via:");
    const auto to = request.find("Contact:");
    std::string headers = request.substr(from, to - from);
    const auto toLine = headers.find("To:");
    // The tag goes before the CRLF that ends the To line, so "To: <sip:x@y>" becomes "To:
    // <sip:x@y>;tag=bench".
    headers.insert(headers.find("\r\n", toLine), ";tag=bench");
    std::string text =
        "SIP/2.0 " + status + "\r\n" + headers + "Contact: <sip:far@127.0.0.1:5999>\r\n";
    if (!sdp.empty()) {
        text += "Content-Type: application/sdp\r\n";
    }
    // Content-Length is the body size, 0 when there is no SDP, and the blank line ends the
    // headers.
    return text + "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
}

// Binds a probe socket for a free port and closes it on return, so the client can bind that port.
int FreePort() {
    Proxy probe;
    return probe.port();
}

// Members are built in declaration order: boxes, proxy and localPort exist before client, which
// takes localPort and boxes. The client runs without its control socket; the constructor body then
// starts it with the proxy's port as the proxy port.
struct Phone {
    orvane::platform::RecordingMessageBox boxes;
    Proxy proxy;
    int localPort = FreePort();
    CSIPClient client{static_cast<uint16_t>(localPort), nullptr, boxes, [] {
                          ClientOptions options;
                          options.controlSocket = false;
                          return options;
                      }()};
    Phone() {
        // The null audio backend is chosen before Start.
        TS_SetAudioBackend("null");
        EngineConfig config;
        config.proxyHost = "127.0.0.1";
        config.proxyPort = proxy.port();
        config.localSipPort = localPort;
        config.rtpLowPort = 40000;
        config.rtpHighPort = 40400;
        config.audioDeviceIndex = 0;
        client.Start("1001", "secret", config);
    }
};

// Manual time covers only the span from Call to the INVITE's arrival; the busy answer and its ACK
// are not counted.
void CallCommandToInviteOnTheWire(benchmark::State& state) {
    Phone phone;
    for (auto _ : state) {
        const auto start = Clock::now();
        phone.client.Call("4990002", 2, false);
        const auto invite = phone.proxy.Receive("INVITE ");
        const auto end = Clock::now();
        if (!invite) {
            state.SkipWithError("no INVITE");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // End the attempt; the ACK shows the engine has dropped the call.
        phone.proxy.Send(phone.localPort, Response(*invite, "486 Busy Here"));
        // Receive's result is ignored: without an ACK the next Call still goes ahead.
        phone.proxy.Receive("ACK ");
    }
}
// A fixed 50 iterations, each one a full call attempt over the socket.
BENCHMARK(CallCommandToInviteOnTheWire)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

void OkToAckOnTheWire(benchmark::State& state) {
    Phone phone;
    const std::string sdp =
        "v=0\r\no=far 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 41000 RTP/AVP 0\r\n";
    for (auto _ : state) {
        phone.client.Call("4990002", 2, false);
        const auto invite = phone.proxy.Receive("INVITE ");
        if (!invite) {
            state.SkipWithError("no INVITE");
            break;
        }
        phone.proxy.Send(phone.localPort, Response(*invite, "100 Trying"));
        // A provisional 100 Trying goes first. The 200 OK with the far end's SDP is composed
        // before the clock starts, so only its sending and the ACK are timed.
        const std::string ok = Response(*invite, "200 OK", sdp);
        const auto start = Clock::now();
        phone.proxy.Send(phone.localPort, ok);
        const auto ack = phone.proxy.Receive("ACK ");
        const auto end = Clock::now();
        if (!ack) {
            state.SkipWithError("no ACK");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The far end hangs up, which ends the call at once.
        std::string bye = "BYE sip:4990001@127.0.0.1 SIP/2.0\r\n" +
                          ok.substr(ok.find("Via:"), ok.find("CSeq:") - ok.find("Via:")) +
                          "CSeq: 2 BYE\r\nContent-Length: 0\r\n\r\n";
        // The BYE copies the 200 OK from Via up to CSeq, which carries the To tag so it names the
        // same call, then adds its own CSeq; the padding follows its empty body.
        bye.append(200, ' ');  // the SIP socket takes datagrams of more than 200 bytes
        phone.proxy.Send(phone.localPort, bye);
        // Waits for the client's 200 to the BYE before the next Call.
        phone.proxy.Receive("SIP/2.0 200");
    }
}
BENCHMARK(OkToAckOnTheWire)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

}  // namespace
