#pragma once
// Two network namespaces joined by a veth pair: the phone's at 10.77.0.1 and a peer's at
// 10.77.0.2 and 10.77.0.3, so that datagrams reach the phone from addresses that are not
// loopback. Needs root and iproute2; reason() says why it could not be set up.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace orvane::test {

class VethNamespaces {
  public:
    static constexpr const char* kPhoneAddress = "10.77.0.1";
    static constexpr const char* kPeerAddress = "10.77.0.2";
    static constexpr const char* kOtherPeerAddress = "10.77.0.3";

    VethNamespaces() {
        if (::geteuid() != 0) {
            reason_ = "needs root to create network namespaces";
            return;
        }
        if (std::system("ip -V >/dev/null 2>&1") != 0) {
            reason_ = "needs the ip program (iproute2)";
            return;
        }
        const std::string id = std::to_string(::getpid());
        phone_ = "orvane-udp-" + id + "-p";
        peer_ = "orvane-udp-" + id + "-q";
        const std::string phoneLink = "ovu" + id + "p";
        const std::string peerLink = "ovu" + id + "q";
        const std::string commands[] = {
            "ip netns add " + phone_,
            "ip netns add " + peer_,
            "ip link add " + phoneLink + " netns " + phone_ + " type veth peer name " + peerLink +
                " netns " + peer_,
            "ip -n " + phone_ + " addr add " + kPhoneAddress + "/24 dev " + phoneLink,
            "ip -n " + phone_ + " link set " + phoneLink + " up",
            "ip -n " + phone_ + " link set lo up",
            "ip -n " + peer_ + " addr add " + kPeerAddress + "/24 dev " + peerLink,
            "ip -n " + peer_ + " addr add " + kOtherPeerAddress + "/24 dev " + peerLink,
            "ip -n " + peer_ + " link set " + peerLink + " up",
            "ip -n " + peer_ + " link set lo up",
        };
        for (const auto& command : commands) {
            if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
                reason_ = "could not set up network namespaces: " + command;
                return;
            }
        }
    }

    ~VethNamespaces() {
        // Deleting a namespace deletes its end of the veth pair, and with it the other end.
        for (const auto& name : {phone_, peer_}) {
            if (!name.empty()) {
                std::system(("ip netns del " + name + " >/dev/null 2>&1").c_str());
            }
        }
    }

    VethNamespaces(const VethNamespaces&) = delete;
    VethNamespaces& operator=(const VethNamespaces&) = delete;

    bool ready() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }

    // Runs the function on a thread that has entered the namespace; sockets it creates stay there.
    bool InPhone(const std::function<void()>& work) const { return Run(phone_, work); }
    bool InPeer(const std::function<void()>& work) const { return Run(peer_, work); }

  private:
    static bool Run(const std::string& name, const std::function<void()>& work) {
        bool entered = false;
        std::thread thread([&] {
            const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                return;
            }
            entered = ::setns(fd, CLONE_NEWNET) == 0;
            ::close(fd);
            if (entered) {
                work();
            }
        });
        thread.join();
        return entered;
    }

    std::string phone_;
    std::string peer_;
    std::string reason_;
};

}  // namespace orvane::test
