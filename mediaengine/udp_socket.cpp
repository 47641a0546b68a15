/*
 * Wraps a non-blocking IPv4 UDP socket. resolveIpv4 turns host text and a port into a sockaddr_in,
 * and the constructor binds to that address. sendTo writes whole datagrams, and receive reads one
 * datagram with its sender and arrival time. The descriptor is the only state. It stays -1 when
 * resolving, creating or binding fails, so callers check valid() before use.
 */
#include "mediaengine/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace orvane::mediaengine {

std::optional<sockaddr_in> resolveIpv4(const std::string& host, int port) {
    // Only ports 1 to 65535 are accepted, so port 0 gives nothing rather than an any-port address.
    if (port <= 0 || port > 65535) {
        return std::nullopt;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (host.empty()) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return address;
    }
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1) {
        return address;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    // Only the first IPv4 result is used, and the list is freed after its address has been copied
    // out.
    address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return address;
}

UdpSocket::UdpSocket(const std::string& local_address, int port) {
    const auto address = resolveIpv4(local_address, port);
    if (!address) {
        return;
    }
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        return;
    }
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Asks the kernel to stamp each datagram with its arrival time in nanoseconds. The result is
    // not checked, and receive falls back to the read time when no stamp comes.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
}

UdpSocket::~UdpSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool UdpSocket::sendTo(std::span<const uint8_t> bytes, const sockaddr_in& to) const {
    // A datagram is sent whole or not at all, so success means the returned count equals the span
    // size.
    return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof(to)) == ssize_t(bytes.size());
}

int UdpSocket::receive(std::span<uint8_t> buffer, sockaddr_in* from,
                       std::chrono::system_clock::time_point* arrival) const {
    sockaddr_in source{};
    iovec data{buffer.data(), buffer.size()};
    // Room for exactly one control message carrying a timespec, aligned as the CMSG macros need.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_name = &source;
    message.msg_namelen = sizeof(source);
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t n = ::recvmsg(fd_, &message, 0);
    if (n < 0) {
        return -1;
    }
    if (from != nullptr) {
        *from = source;
    }
    if (arrival != nullptr) {
        *arrival = std::chrono::system_clock::now();
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof(stamp));
                *arrival = std::chrono::system_clock::time_point(
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::seconds(stamp.tv_sec) +
                        std::chrono::nanoseconds(stamp.tv_nsec)));
            }
        }
    }
    return int(n);
}

}  // namespace orvane::mediaengine
