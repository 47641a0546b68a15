/*
 * Checks the settings dialog's port rules and its codec lists. ValidatePorts applies the rules in
 * a fixed order, stops at the first failure and returns a message key, the field to focus and the
 * page to show. The codec lists depend on the bandwidth setting.
 */
#include "ui/core/settings_checks.h"

#include <gtest/gtest.h>

namespace orvane::ui {
namespace {

TEST(PortValidationTest, RulesApplyInOrderAndTheFirstFailureIsReported) {
    struct Case {
        const char* name;
        // As the case names show, the fields read as proxy port, local port, RTP low, RTP high,
        // tunnel on and tunnel port.
        PortValues in;
        const char* key;  // empty: valid
        PortField focus;
        int page;
    } cases[] = {
        {"valid", {5060, 7000, 8000, 9000, false, 0}, "", PortField::kNone, kPageStay},
        {"proxy port 0",
         {0, 0, 0, 0, false, 0},
         "IDS_SIP_PROXY_PORT_ZERO",
         PortField::kSipProxyPort,
         kPageProxy},
        {"local port 0",
         {5060, 0, 0, 0, false, 0},
         "IDS_LOCAL_PORT_ZERO",
         PortField::kLocalPort,
         kPageProxy},
        // The tunnel clash is found before any RTP rule (the RTP ports here are 0).
        {"tunnel equals local first",
         {5060, 7000, 0, 0, true, 7000},
         "IDS_LOCAL_PORT_VPN",
         PortField::kLocalPort,
         kPageStay},
        {"rtp low 0",
         {5060, 7000, 0, 9000, false, 0},
         "IDS_RTP_PORT_LOW_ZERO",
         PortField::kRtpLow,
         kPageBandwidth},
        {"rtp high 0",
         {5060, 7000, 8000, 0, false, 0},
         "IDS_RTP_PORT_HIGH_ZERO",
         PortField::kRtpHigh,
         kPageBandwidth},
        {"6000/6000",
         {5060, 7000, 6000, 6000, false, 0},
         "IDS_RTP_PORT_RANGE",
         PortField::kRtpHigh,
         kPageBandwidth},
        {"5060 inside 5000-6000",
         {5060, 5060, 5000, 6000, false, 0},
         "IDS_PORTS_RANGE",
         PortField::kLocalPort,
         kPageBandwidth},
        {"proxy port too big",
         {70000, 7000, 8000, 9000, false, 0},
         "IDS_SIP_PROXY_PORT_ZERO",
         PortField::kSipProxyPort,
         kPageStay},
        {"tunnel port 0",
         {5060, 7000, 8000, 9000, true, 0},
         "IDS_VPN_PORT_ZERO",
         PortField::kTunnelPort,
         kPageStay},
        {"tunnel equals replaced local",
         {5060, 70000, 8000, 9000, true, 7998},
         "IDS_LOCAL_PORT_VPN",
         PortField::kTunnelPort,
         kPageStay},
        {"tunnel fine", {5060, 7000, 8000, 9000, true, 7002}, "", PortField::kNone, kPageStay},
    };
    // Not const, because ValidatePorts may rewrite the values it is given, as the local-port test
    // below shows.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A proxy port of 0 opens the proxy page, but one above 65535 stays on the current page; a
        // tunnel clash focuses the local port unless the local port was first replaced, as 70000
        // becomes 8000 - 2 = 7998.
        const PortCheck check = ValidatePorts(c.in);
        EXPECT_EQ(check.valid, std::string(c.key).empty());
        EXPECT_EQ(check.messageKey, c.key);
        EXPECT_EQ(check.focus, c.focus);
        EXPECT_EQ(check.page, c.page);
    }
}

TEST(PortValidationTest, LocalPortAbove65535BecomesRtpLowMinusTwoSilently) {
    // 70000 is out of range and is replaced by RTP low 8000 less 2, with no error reported; a
    // negative local port comes back as 6060 instead.
    PortValues ports{5060, 70000, 8000, 9000, false, 0};
    EXPECT_TRUE(ValidatePorts(ports).valid);
    EXPECT_EQ(ports.localPort, 7998);
    PortValues negative{5060, -5, 8000, 9000, false, 0};
    EXPECT_TRUE(ValidatePorts(negative).valid);
    EXPECT_EQ(negative.localPort, 6060);
}

TEST(CodecListTest, LeavingHighBandwidthRemovesG711AndResetsTheCodec) {
    EXPECT_EQ(CodecChoices(2), (std::vector<std::string>{"G723", "G729", "G711"}));
    EXPECT_EQ(CodecChoices(1), (std::vector<std::string>{"G723", "G729"}));
    // G711 is offered only at bandwidth 2; (2, 1, 2) resets the codec to 0 while (1, 1, 1) keeps
    // 1, and CodecPosition maps -1 to 0.
    EXPECT_EQ(CodecAfterBandwidthChange(2, 1, 2), 0);
    EXPECT_EQ(CodecAfterBandwidthChange(1, 1, 1), 1);
    EXPECT_EQ(CodecPosition(2, 1), 0);
    EXPECT_EQ(CodecPosition(2, 2), 2);
    EXPECT_EQ(CodecPosition(-1, 2), 0);
}

}  // namespace
}  // namespace orvane::ui
