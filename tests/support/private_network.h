#pragma once
// A network namespace of the test's own, with its loopback up, so fixed ports (the control
// port, the demo provider's port) are free whatever else runs on the machine. Needs root.

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace orvane::test {

// Brings the loopback interface of the caller's network namespace up.
inline bool BringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    request.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    const bool up = fd >= 0 && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return up;
}

// Moves the calling thread (and the threads and processes it starts later) into a new network
// namespace. False without the right.
inline bool EnterPrivateNetwork() {
    return ::unshare(CLONE_NEWNET) == 0 && BringLoopbackUp();
}

}  // namespace orvane::test
