// Registration and NOTIFY events against SIPp as the registrar and notifier.

#include <gtest/gtest.h>

#include <regex>

#include "tests/integration/sip/phone_harness.h"

namespace orvane::sip {
namespace {

using namespace test_support;
using namespace std::chrono_literals;

class SippRegistrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!orvane::test::ProgramInPath("sipp")) {
            GTEST_SKIP() << "sipp is not installed";
        }
    }
    std::vector<std::pair<std::string, std::string>> Keys() const {
        return {{"user", kUser}, {"pin", kPin}, {"user_number", kNumber}};
    }
};

TEST_F(SippRegistrationTest, ChallengedRegisterIsAcceptedAndRefreshedFromTheGrantedExpiry) {
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start("uas_register_refresh.xml", Keys()));
    Phone phone(sipp.port());
    phone.client().Register(kNumber);
    EXPECT_EQ(sipp.Wait(20s), 0) << sipp.output();
    EXPECT_FALSE(phone.Posted(WM_SIP_EVENT, -1));  // success is not reported

    // Smallest Contact expires 2 s: refresh after 1 s (0.9 x 2, truncated); then Expires: 3
    // gives 2 s.
    const std::string log = ReadFile(sipp.logFile());
    std::vector<long> ticks;
    const std::regex stamp("(ACCEPTED|REFRESH) (\\d+)");
    for (std::sregex_iterator it(log.begin(), log.end(), stamp), end; it != end; ++it) {
        ticks.push_back(std::stol((*it)[2]));
    }
    ASSERT_EQ(ticks.size(), 4u) << log;
    EXPECT_NEAR(ticks[1] - ticks[0], 1000, 150);
    EXPECT_NEAR(ticks[3] - ticks[2], 2000, 150);
    // SIPp checked each answer to the challenge with the user ID and PIN; the CSeq rises with
    // every REGISTER on the one Call-ID (1, 2, then 3 and 4 for the refresh, 5 for the next).
    const std::regex answered("CHALLENGE ANSWERED\\s*(\\d) REGISTER (\\w+)");
    std::vector<std::string> answers;
    for (std::sregex_iterator it(log.begin(), log.end(), answered), end; it != end; ++it) {
        EXPECT_EQ((*it)[2], "true") << log;
        answers.push_back((*it)[1]);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"2", "4"})) << log;
}

TEST_F(SippRegistrationTest, NotifyEventsReachTheWindowForRegisteredNumbersOnly) {
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start("uas_register_notify.xml", Keys()));
    Phone phone(sipp.port());
    phone.client().Register(kNumber);
    EXPECT_EQ(sipp.Wait(20s), 0) << sipp.output();  // every NOTIFY answered 200 OK

    // YES in capitals: 2003; no: 2004; neither word: nothing; one item: 2006; two items: the
    // content-list message; the unregistered number and the Event with a parameter: nothing.
    EXPECT_EQ(phone.Events(), (std::vector<long>{2003, 2004, 2006}));
    int lists = 0;
    for (const auto& message : phone.window().messages()) {
        if (message.msg == WM_SIP_CONTENT_LIST) {
            EXPECT_EQ(message.wParam, 1u);
            ++lists;
        }
    }
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(phone.client().FetchContentList().substr(0, 19), "tone1.mp3,tone2.mp3");
    EXPECT_EQ(phone.client().FetchContentList(), "");
}

}  // namespace
}  // namespace orvane::sip
