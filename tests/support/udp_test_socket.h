#pragma once
// A plain UDP socket for tests that play the peer of the phone's sockets (a proxy, a tunnel
// server, a local stack), and a bounded wait for a queued action item.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "sip/data_action.h"

namespace orvane::test {

struct ReceivedDatagram {
    std::string bytes;
    std::string senderAddress;
    uint16_t senderPort = 0;
};

class UdpTestSocket {
  public:
    // Binds to the address and port (0: any free port). ok() tells whether that worked.
    explicit UdpTestSocket(const std::string& address = "127.0.0.1", uint16_t port = 0) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        if (fd_ < 0 || inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close();
            return;
        }
        socklen_t size = sizeof local;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
    }
    ~UdpTestSocket() { close(); }
    UdpTestSocket(const UdpTestSocket&) = delete;
    UdpTestSocket& operator=(const UdpTestSocket&) = delete;

    // A socket bound to the first free port in [first, last] (for senders that need a high port).
    static std::unique_ptr<UdpTestSocket> InRange(const std::string& address, uint16_t first,
                                                  uint16_t last) {
        for (uint32_t port = first; port <= last; ++port) {
            auto socket = std::make_unique<UdpTestSocket>(address, static_cast<uint16_t>(port));
            if (socket->ok()) {
                return socket;
            }
        }
        return nullptr;
    }

    bool ok() const { return fd_ >= 0; }
    uint16_t port() const { return port_; }

    bool sendTo(std::string_view bytes, const std::string& host, uint16_t port) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) {
            return false;
        }
        return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                        sizeof to) == static_cast<ssize_t>(bytes.size());
    }

    std::optional<ReceivedDatagram> receive(std::chrono::milliseconds timeout) const {
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(timeout.count())) <= 0) {
            return std::nullopt;
        }
        std::string buffer(70000, '\0');
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t received = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &size);
        if (received < 0) {
            return std::nullopt;
        }
        buffer.resize(static_cast<std::size_t>(received));
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        return ReceivedDatagram{buffer, address, ntohs(from.sin_port)};
    }

  private:
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

    int fd_ = -1;
    uint16_t port_ = 0;
};

// A UDP port that was free a moment ago.
inline uint16_t FreeUdpPort() {
    return UdpTestSocket("0.0.0.0", 0).port();
}

// Takes the next item of the queue under its lock, waiting at most the timeout.
inline std::unique_ptr<sip::ActionItem> WaitForItem(std::mutex& lock, sip::CDataAction& queue,
                                                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        {
            std::lock_guard guard(lock);
            if (auto item = queue.Take()) {
                return item;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace orvane::test
