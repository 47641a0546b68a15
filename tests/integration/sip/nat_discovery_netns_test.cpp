// NAT discovery against the classic STUN server, with the router's iptables rules standing in
// for each kind of NAT and firewall.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "integration/sip/stun_lab.h"
#include "sip/stun_discovery.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace orvane::sip {
namespace {

using test::StunLab;
using Rule = std::vector<std::string>;

// The client sends discovery from this port; the restricted-cone filter also covers the next port
// up.
constexpr int kSourcePort = 40000;
const std::string kSecondPort = std::to_string(kSourcePort + 1);
const std::string kFirstPort = std::to_string(kSourcePort);

// full_cone_address asks the lab for its extra address before any rules are installed. The rules
// are applied to the router in order, and mapped_address is the exact text Discover must report.
struct NatCase {
    const char* name;
    bool full_cone_address;
    std::vector<Rule> rules;
    int result;
    const char* mapped_address;
    bool mapped_port_is_source;  // false: any port but 0 (the NAT picks it)
};

const Rule kOneToOneSnat = {"-t", "nat", "-A", "POSTROUTING", "-s",          "10.77.0.2",
                            "-o", "r1",  "-j", "SNAT",        "--to-source", "198.51.100.2"};
const Rule kOneToOneDnat = {
    "-t", "nat", "-A",   "PREROUTING",       "-d",       "198.51.100.2", "-i",
    "r1", "-j",  "DNAT", "--to-destination", "10.77.0.2"};

// An address-restricted filter: inbound UDP to a client port is let in only from addresses
// that port has sent to.
std::vector<Rule> RestrictedConeRules() {
    std::vector<Rule> rules = {kOneToOneSnat, kOneToOneDnat};
    for (const std::string& port : {kFirstPort, kSecondPort}) {
        // For each client port, the recent module records every destination the client sends to
        // from that port in the list "out<port>". Inbound UDP to the port is accepted only when
        // its source address is in that list, regardless of the source port.
        rules.push_back({"-A", "FORWARD", "-i", "r0", "-p", "udp", "--sport", port, "-m", "recent",
                         "--name", "out" + port, "--rdest", "--set"});
        rules.push_back({"-A", "FORWARD", "-i", "r1", "-p", "udp", "--dport", port, "-m", "recent",
                         "--name", "out" + port, "--rsource", "--rcheck", "-j", "ACCEPT"});
    }
    // Any other UDP coming in on r1 is dropped; the order matters, because this rule must follow
    // the ACCEPT rules.
    rules.push_back({"-A", "FORWARD", "-i", "r1", "-p", "udp", "-j", "DROP"});
    return rules;
}

// PortRestrictedCone and Symmetric both masquerade behind 198.51.100.1. Only Symmetric adds
// --random-fully, which is why its mapped port is expected to be nonzero rather than the source
// port. SymmetricFirewall does no NAT and only lets established traffic back in, so the client's
// own address is the one reported.
std::vector<NatCase> NatCases() {
    return {
        {"OpenInternet", false, {}, kNatOpenInternet, "10.77.0.2", true},
        {"FullCone", true, {kOneToOneSnat, kOneToOneDnat}, kNatFullCone, "198.51.100.2", true},
        {"RestrictedCone", true, RestrictedConeRules(), kNatRestrictedCone, "198.51.100.2", true},
        {"PortRestrictedCone",
         false,
         {{"-t", "nat", "-A", "POSTROUTING", "-o", "r1", "-j", "MASQUERADE"},
          {"-A", "INPUT", "-i", "r1", "-p", "udp", "-m", "conntrack", "--ctstate", "NEW", "-j",
           "DROP"}},
         kNatPortRestrictedCone,
         "198.51.100.1",
         true},
        {"Symmetric",
         false,
         {{"-t", "nat", "-A", "POSTROUTING", "-o", "r1", "-j", "MASQUERADE", "--random-fully"}},
         kNatSymmetric,
         "198.51.100.1",
         false},
        {"SymmetricFirewall",
         false,
         {{"-A", "FORWARD", "-i", "r1", "-m", "conntrack", "--ctstate", "ESTABLISHED,RELATED", "-j",
           "ACCEPT"},
          {"-A", "FORWARD", "-i", "r1", "-j", "DROP"}},
         kNatSymmetricFirewall,
         "10.77.0.2",
         true},
        {"UdpBlocked",
         false,
         {{"-A", "FORWARD", "-p", "udp", "-j", "DROP"}},
         kNatUdpBlocked,
         "0.0.0.0",
         false},
    };
}

class NatDiscoveryInNetworkTest : public ::testing::TestWithParam<NatCase> {
  protected:
    // Skips with the lab's own reason whenever it cannot run on this host.
    void SetUp() override {
        if (const auto reason = StunLab::Unavailable()) {
            GTEST_SKIP() << *reason;
        }
    }
};

TEST_P(NatDiscoveryInNetworkTest, ClassifiesTheRoutersBehaviourAndFindsTheMappedAddress) {
    const NatCase& nat = GetParam();
    StunLab lab;
    ASSERT_TRUE(lab.ok()) << lab.error();
    if (nat.full_cone_address) {
        ASSERT_TRUE(lab.AddFullConeAddress()) << lab.error();
    }
    for (const Rule& rule : nat.rules) {
        ASSERT_TRUE(lab.Router(rule)) << lab.error();
    }
    // The STUN server starts only after every rule is in place, so it never answers under a partly
    // built router.
    ASSERT_TRUE(lab.StartStund()) << lab.error();

    NatDiscovery discovery;
    // Discover runs inside the client's namespace; the assertion covers only whether running it
    // there succeeded.
    ASSERT_TRUE(lab.InClient(
        [&] { discovery = Discover(test::kLabServerPrimary, kDefaultStunPort, kSourcePort); }));

    EXPECT_EQ(discovery.result, nat.result);
    EXPECT_EQ(discovery.mapped_address, nat.mapped_address);
    // UDP blocked must report port 0; otherwise the port is either exactly the source port or,
    // when the NAT picks it, any port except 0.
    if (nat.result == kNatUdpBlocked) {
        EXPECT_EQ(discovery.mapped_port, 0);
    } else if (nat.mapped_port_is_source) {
        EXPECT_EQ(discovery.mapped_port, kSourcePort);
    } else {
        EXPECT_NE(discovery.mapped_port, 0);
    }
}

// Each case's name becomes the test's suffix, for example Routers/…/Symmetric.
INSTANTIATE_TEST_SUITE_P(Routers, NatDiscoveryInNetworkTest, ::testing::ValuesIn(NatCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class NatTestOptionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto reason = StunLab::Unavailable()) {
            GTEST_SKIP() << *reason;
        }
        // The console binary must be built and executable, or the test is skipped rather than
        // failed.
        console_ = std::string(ORVANE_BINARY_DIR) + "/bin/orvane-console";
        if (::access(console_.c_str(), X_OK) != 0) {
            GTEST_SKIP() << "orvane-console is not built";
        }
    }
    std::string console_;
};

// Uses the same router rules as the PortRestrictedCone case, but drives discovery through the
// console's --nat-test option from source port 41000.
TEST_F(NatTestOptionTest, PrintsResultNatTypeAndMappedAddressBehindAPortRestrictedNat) {
    StunLab lab;
    ASSERT_TRUE(lab.ok()) << lab.error();
    ASSERT_TRUE(lab.Router({"-t", "nat", "-A", "POSTROUTING", "-o", "r1", "-j", "MASQUERADE"}));
    ASSERT_TRUE(lab.Router({"-A", "INPUT", "-i", "r1", "-p", "udp", "-m", "conntrack", "--ctstate",
                            "NEW", "-j", "DROP"}));
    ASSERT_TRUE(lab.StartStund()) << lab.error();
    test::TempDir dir;
    const std::string output = (dir.path() / "out.txt").string();
    const pid_t pid =
        test::SpawnProcess({"ip", "netns", "exec", lab.client(), console_, "--nat-test",
                            "198.51.100.10:3478", "--source-port", "41000"},
                           output);
    ASSERT_GT(pid, 0);
    // The console must exit with 0 within 15 s, and its output must contain the exact line; the
    // whole output is printed on failure.
    ASSERT_EQ(test::WaitProcess(pid, std::chrono::seconds(15)), 0);
    EXPECT_NE(test::readFile(output).find("result=6 nattype=3 mapped=198.51.100.1:41000\n"),
              std::string::npos)
        << test::readFile(output);
}

}  // namespace
}  // namespace orvane::sip
