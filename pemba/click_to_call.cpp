/*
 * Sends one click-to-call datagram over loopback from a fixed source port. A small owner class
 * closes the socket on every return path.
 */
#include "pemba/click_to_call.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::pemba {
namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

class Socket final {
  public:
    // A failed socket() leaves fd_ at -1, which SendCallDatagram checks before use.
    Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

bool SendCallDatagram(std::string_view number) {
    if (number.size() > kMaxCallNumberBytes) {
        return false;
    }
    Socket socket;
    if (socket.fd() < 0) {
        return false;
    }
    const sockaddr_in source = loopback(kCallSourcePort);
    // Binding the fixed source port fails while another socket holds it, and the send is then
    // abandoned.
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
        return false;
    }
    const sockaddr_in destination = loopback(kCallDestinationPort);
    // An empty number passes the size check and is sent as an empty datagram.
    return ::sendto(socket.fd(), number.data(), number.size(), 0,
                    reinterpret_cast<const sockaddr*>(&destination),
                    sizeof destination) == ssize_t(number.size());
}

}  // namespace orvane::pemba
