/*
 * Pins fixed tables of the SIP layer: method names to codes, the splitting of registration number
 * text, and window message numbers and names.
 */
#include <gtest/gtest.h>

#include "sip/constants.h"
#include "sip/registration_numbers.h"
#include "sip/window_messages.h"

namespace orvane::sip {
namespace {

TEST(CConstantsTest, MethodNamesMapToTheirCodesAndEverythingElseToEight) {
    const struct {
        const char* name;
        MethodCode code;
    } cases[] = {{"INVITE", kMethodInvite},   {"REGISTER", kMethodRegister},
                 {"BYE", kMethodBye},         {"CANCEL", kMethodCancel},
                 {"OPTIONS", kMethodOptions}, {"INFO", kMethodInfo},
                 {"ACK", kMethodAck},         {"NOTIFY", kMethodNotify},
                 {"invite", kMethodOther},    {"SUBSCRIBE", kMethodOther},
                 {"", kMethodOther}};
    for (const auto& c : cases) {
        // The match is exact and case-sensitive: lower case, unknown methods and empty text all
        // give kMethodOther.
        EXPECT_EQ(CConstants::Instance().MethodCodeOf(c.name), c.code) << c.name;
    }
}

TEST(RegistrationNumbersTest, TextIsCutAtSemicolonAndSplitAtCommas) {
    // Only the text before the first ";" counts, and it is split at commas.
    EXPECT_EQ(SplitRegistrationNumbers("4990001,4990002;4990003,x"),
              (std::vector<std::string>{"4990001", "4990002"}));
    EXPECT_EQ(SplitRegistrationNumbers(""), std::vector<std::string>{});
    // A leading ";" leaves nothing to split.
    EXPECT_EQ(SplitRegistrationNumbers(";4990001"), std::vector<std::string>{});
    // Empty pieces between commas are dropped.
    EXPECT_EQ(SplitRegistrationNumbers("a,,b"), (std::vector<std::string>{"a", "b"}));
    // Only the first 99 characters of the first part count.
    const std::string longText(120, '7');
    // The 120 characters are cut to 99 before splitting.
    EXPECT_EQ(SplitRegistrationNumbers(longText), std::vector<std::string>{std::string(99, '7')});
}

TEST(WindowMessagesTest, NumbersAndNamesAreTheDesignedOnes) {
    // Messages are numbered from 0x0400; a number with no entry has no name and gives nullptr.
    EXPECT_EQ(WM_SIP_EVENT, 0x0401u);
    EXPECT_EQ(WM_SIP_CONTROL_DATAGRAM, 0x0400u + 53);
    EXPECT_EQ(WM_SIP_CONTENT_LIST, 0x0400u + 126);
    EXPECT_STREQ(WindowMessageName(WM_SIP_TEST_RESULT), "WM_SIP_TEST_RESULT");
    EXPECT_EQ(WindowMessageName(platform::WM_USER + 99), nullptr);
}

}  // namespace
}  // namespace orvane::sip
