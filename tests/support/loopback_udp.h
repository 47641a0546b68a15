/*
 * Wraps one UDP socket bound to loopback on a kernel-chosen port, with a receive timeout so no
 * call waits indefinitely. Tests read port() to tell a peer where to send, use SendTo to reach a
 * peer's port, and call Receive to poll for the next datagram.
 */
#pragma once
// A UDP socket on 127.0.0.1 with a port of the system's choosing, for tests that talk to real
// or fake peers on loopback.

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::test {

class LoopbackUdpSocket final {
  public:
    // Each receive call waits at most receive_wait.
    explicit LoopbackUdpSocket(
        std::chrono::milliseconds receive_wait = std::chrono::milliseconds(100))
        : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        // Port 0 lets the kernel pick a free port; getsockname then reads which one it chose.
        sockaddr_in local = Loopback(0);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t size = sizeof local;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
        // Splits the wait into seconds and microseconds: 100 ms becomes {0, 100000} and 1500 ms
        // becomes {1, 500000}.
        const auto wait_us = std::chrono::microseconds(receive_wait).count();
        timeval wait{static_cast<time_t>(wait_us / 1000000),
                     static_cast<suseconds_t>(wait_us % 1000000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~LoopbackUdpSocket() { ::close(fd_); }
    // Copying is disabled because the destructor closes the descriptor, which a copy would close a
    // second time.
    LoopbackUdpSocket(const LoopbackUdpSocket&) = delete;
    LoopbackUdpSocket& operator=(const LoopbackUdpSocket&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }

    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    void SendTo(int port, const std::string& text) const {
        const sockaddr_in to = Loopback(port);
        ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }

    // The next datagram within the time, or nothing.
    std::optional<std::string> Receive(std::chrono::milliseconds within) const {
        // Each recv blocks up to the constructor's receive_wait, so the call can return that much
        // later than within. Timeouts, errors and empty datagrams just retry, and datagrams over
        // 4096 bytes are cut short.
        const auto give_up = std::chrono::steady_clock::now() + within;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < give_up) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got > 0) {
                return std::string(buffer, static_cast<std::size_t>(got));
            }
        }
        return std::nullopt;
    }

  private:
    const int fd_;
    int port_ = 0;
};

}  // namespace orvane::test
