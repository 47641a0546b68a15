// orvane-console's login: the XML login against the provider stand-in, then the phone service
// starts and registers the provisioned number with the proxy.

#include <gtest/gtest.h>

#include "services/encrypt.h"
#include "support/free_port.h"
#include "support/loopback_udp.h"
#include "support/provider_stand_in.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using orvane::services::CEncrypt;

class ConsoleLogin : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!provider_.start(false)) {
            GTEST_SKIP() << "the provider stand-in does not start: " << provider_.error();
        }
        orvane::test::writeFile(home_.path() / "skin.ini",
                                "[BROWSEINFO]\nxml_url=" + provider_.url("/xml/login.asp") +
                                    "\nDialerID=dial9\n[AGENTINFO]\nagentid=ag1\n");
    }

    orvane::test::ProcessResult Run(const std::string& script) {
        const auto& d = home_.path();
        orvane::test::writeFile(d / "script", script);
        // The script reaches the console on stdin through sh, one command per line, and --proxy
        // names proxy_'s port, so whatever the console sends to its proxy lands in that socket.
        const std::string command = orvane::test::shellQuote(ORVANE_CONSOLE) + " --profile " +
                                    orvane::test::shellQuote((d / "skin.ini").string()) +
                                    " --proxy 127.0.0.1:" + std::to_string(proxy_.port()) +
                                    " --local-port " + std::to_string(orvane::test::freeRtpPort()) +
                                    " --stun off --audio null < " +
                                    orvane::test::shellQuote((d / "script").string());
        return orvane::test::runProcess({"sh", "-c", command},
                                        orvane::test::isolatedUserEnvironment(d.string()));
    }

    orvane::test::TempDir home_;
    orvane::test::ProviderStandIn provider_;
    orvane::test::LoopbackUdpSocket proxy_{20ms};
};

}  // namespace

TEST_F(ConsoleLogin, ProvisionedLoginStartsThePhoneAndRegistersTheNumber) {
    // UserID and PIN are protected with CEncrypt::Protect before they go into the answer, and
    // DID_STRING carries the number 15551234 that the REGISTER must contain.
    provider_.setAnswer("/xml/login.asp",
                        {200, "<Send><ErrorID>0</ErrorID><UserID>" + CEncrypt::Protect("1234") +
                                  "</UserID><PIN>" + CEncrypt::Protect("55") +
                                  "</PIN><DID_STRING>15551234;Office</DID_STRING></Send>"});
    const auto result = Run("login alice 4711\nwait LOGIN 20\nquit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("LOGIN ok\n"), std::string::npos) << result.out << result.err;
    // There must be exactly one login request, and its XML must carry the protected form of the
    // user name.
    ASSERT_EQ(provider_.requests().size(), 1u);
    EXPECT_NE(provider_.requests()[0].strXml.find(CEncrypt::Protect("alice")), std::string::npos);
    const auto datagram = proxy_.Receive(5s);
    ASSERT_TRUE(datagram.has_value());
    EXPECT_TRUE(datagram->starts_with("REGISTER sip:")) << *datagram;
    EXPECT_NE(datagram->find("15551234"), std::string::npos) << *datagram;
}

TEST_F(ConsoleLogin, RefusedLoginSaysWhy) {
    provider_.setAnswer("/xml/login.asp",
                        {200, "<ErrorID>5</ErrorID><Describtion>Wrong PIN</Describtion>"});
    const auto result = Run("login alice 0000\nwait LOGIN 20\nquit\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("LOGIN failed Wrong PIN\n"), std::string::npos) << result.out;
    EXPECT_FALSE(proxy_.Receive(300ms).has_value());
}

TEST_F(ConsoleLogin, LoginNeedsCredentials) {
    // A bare login with no stored credentials and a login that gives only a user are two different
    // errors, and both lines must appear in the output.
    const auto result = Run("login\nlogin onlyuser\nquit\n");
    EXPECT_NE(result.out.find("ERR no stored credentials: give USER PIN\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("ERR usage: login [USER PIN]\n"), std::string::npos) << result.out;
}
