#pragma once
// A bound IPv4 UDP socket, closed when destroyed.

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orvane::mediaengine {

// Resolves a dotted address or host name; null when it cannot.
std::optional<sockaddr_in> resolveIpv4(const std::string& host, int port);

class UdpSocket final {
  public:
    // Binds local_address ("" for any) and port; invalid() on failure.
    UdpSocket(const std::string& local_address, int port);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool sendTo(std::span<const uint8_t> bytes, const sockaddr_in& to) const;
    // Non-blocking; returns the length or -1 when nothing is waiting. arrival, when given,
    // receives the time the datagram reached the host (system clock), however late it is read.
    int receive(std::span<uint8_t> buffer, sockaddr_in* from,
                std::chrono::system_clock::time_point* arrival = nullptr) const;

  private:
    int fd_ = -1;
};

}  // namespace orvane::mediaengine
