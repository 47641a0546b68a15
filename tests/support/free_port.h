#pragma once
// Finds an even UDP port on loopback whose odd neighbour is free too (an RTP/RTCP pair).

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace orvane::test {

inline bool udpPortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

inline int freeRtpPort() {
    static std::mt19937 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + 2 * int(generator() % 10000);
        if (udpPortFree(port) && udpPortFree(port + 1)) {
            return port;
        }
    }
    return 0;
}

}  // namespace orvane::test
