#pragma once
// A small network for NAT discovery tests: a client namespace behind a router namespace, and a
// server namespace holding two addresses on which the classic STUN server runs. The router's
// iptables rules decide what kind of NAT or firewall the client sits behind. Namespace names are
// unique per run; everything is removed when the lab is destroyed.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace orvane::test {

inline constexpr char kLabClientAddress[] = "10.77.0.2";
inline constexpr char kLabRouterInside[] = "10.77.0.1";
inline constexpr char kLabRouterOutside[] = "198.51.100.1";
inline constexpr char kLabRouterFullCone[] = "198.51.100.2";
inline constexpr char kLabServerPrimary[] = "198.51.100.10";
inline constexpr char kLabServerSecondary[] = "198.51.100.11";

class StunLab final {
  public:
    // Why the lab cannot run here, or nothing when it can.
    static std::optional<std::string> Unavailable() {
        if (::geteuid() != 0) {
            return "network namespaces need root";
        }
        for (const char* tool : {"ip", "iptables", "stund"}) {
            if (!ProgramInPath(tool)) {
                return std::string(tool) + " is not installed";
            }
        }
        const std::string probe = UniqueName("probe");
        if (RunCommand({"ip", "netns", "add", probe}) != 0) {
            return "cannot create network namespaces";
        }
        RunCommand({"ip", "netns", "del", probe});
        return std::nullopt;
    }

    StunLab() : client_(UniqueName("c")), router_(UniqueName("r")), server_(UniqueName("s")) {
        ok_ = Build();
    }

    ~StunLab() {
        StopProcess(stund_pid_);
        for (const std::string& name : created_) {
            RunCommand({"ip", "netns", "del", name});
        }
    }

    StunLab(const StunLab&) = delete;
    StunLab& operator=(const StunLab&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& client() const { return client_; }

    // Runs one iptables command in the router, e.g. {"-t", "nat", "-A", "POSTROUTING", ...}.
    bool Router(std::vector<std::string> rule) {
        rule.insert(rule.begin(), {"ip", "netns", "exec", router_, "iptables"});
        return Step(rule);
    }

    // The address the router answers on for a one-to-one NAT.
    bool AddFullConeAddress() {
        return Step({"ip", "-n", router_, "addr", "add", std::string(kLabRouterFullCone) + "/24",
                     "dev", "r1"});
    }

    bool StartStund() {
        stund_pid_ = SpawnProcess({"ip", "netns", "exec", server_, "stund", "-h", kLabServerPrimary,
                                   "-a", kLabServerSecondary, "-p", "3478", "-o", "3479"});
        if (stund_pid_ < 0) {
            error_ = "cannot start stund";
            return false;
        }
        // "ip netns exec" replaces itself by stund, so the PID is the server's; wait until it
        // listens.
        for (int i = 0; i < 200; ++i) {
            if (Listening(3478) && Listening(3479)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        error_ = "stund does not listen";
        return false;
    }

    // Runs work on a thread that has entered the client namespace.
    bool InClient(const std::function<void()>& work) {
        bool entered = false;
        std::thread thread([&] {
            const std::string path = "/var/run/netns/" + client_;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

  private:
    static std::string UniqueName(const char* role) {
        static std::atomic<int> counter{0};
        return "orvane-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
               role;
    }

    bool Step(const std::vector<std::string>& argv) {
        if (RunCommand(argv) == 0) {
            return true;
        }
        std::ostringstream failed;
        for (const std::string& arg : argv) {
            failed << arg << ' ';
        }
        error_ = "failed: " + failed.str();
        return false;
    }

    bool AddNamespace(const std::string& name) {
        if (!Step({"ip", "netns", "add", name})) {
            return false;
        }
        created_.push_back(name);
        return Step({"ip", "-n", name, "link", "set", "lo", "up"});
    }

    bool Build() {
        return AddNamespace(client_) && AddNamespace(router_) && AddNamespace(server_) &&
               Step({"ip", "link", "add", "c0", "netns", client_, "type", "veth", "peer", "name",
                     "r0", "netns", router_}) &&
               Step({"ip", "link", "add", "s0", "netns", server_, "type", "veth", "peer", "name",
                     "r1", "netns", router_}) &&
               Step({"ip", "-n", client_, "addr", "add", std::string(kLabClientAddress) + "/24",
                     "dev", "c0"}) &&
               Step({"ip", "-n", router_, "addr", "add", std::string(kLabRouterInside) + "/24",
                     "dev", "r0"}) &&
               Step({"ip", "-n", router_, "addr", "add", std::string(kLabRouterOutside) + "/24",
                     "dev", "r1"}) &&
               Step({"ip", "-n", server_, "addr", "add", std::string(kLabServerPrimary) + "/24",
                     "dev", "s0"}) &&
               Step({"ip", "-n", server_, "addr", "add", std::string(kLabServerSecondary) + "/24",
                     "dev", "s0"}) &&
               Step({"ip", "-n", client_, "link", "set", "c0", "up"}) &&
               Step({"ip", "-n", router_, "link", "set", "r0", "up"}) &&
               Step({"ip", "-n", router_, "link", "set", "r1", "up"}) &&
               Step({"ip", "-n", server_, "link", "set", "s0", "up"}) &&
               Step({"ip", "-n", client_, "route", "add", "default", "via", kLabRouterInside}) &&
               Step({"ip", "-n", server_, "route", "add", "default", "via", kLabRouterOutside}) &&
               Step(
                   {"ip", "netns", "exec", router_, "sysctl", "-q", "-w", "net.ipv4.ip_forward=1"});
    }

    // Whether the server namespace has a UDP socket on port (seen through stund's own /proc).
    bool Listening(int port) const {
        std::ifstream table("/proc/" + std::to_string(stund_pid_) + "/net/udp");
        char hex_port[8];
        std::snprintf(hex_port, sizeof hex_port, ":%04X ", port);
        std::string line;
        while (std::getline(table, line)) {
            if (line.find(hex_port) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    const std::string client_;
    const std::string router_;
    const std::string server_;
    std::vector<std::string> created_;
    pid_t stund_pid_ = -1;
    bool ok_ = false;
    std::string error_;
};

}  // namespace orvane::test
