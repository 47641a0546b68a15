#include <gtest/gtest.h>

#include <set>

#include "sip/call_id.h"
#include "sip/md5.h"

namespace orvane::sip {
namespace {

TEST(CMD5Test, GivesTheRfc1321DigestsInLowerCaseHex) {
    EXPECT_EQ(CMD5::Digest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CMD5::Digest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CMD5::Digest("12345678901234567890123456789012345678901234567890123456789012345678"
                           "901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(CallIdTest, CallIdIsTheDigestOfTimeNumberUserAndPinWithoutSeparators) {
    EXPECT_EQ(MakeCallCallId(1700000000, "4930123456", "57183046", "8293"),
              CMD5::Digest("1700000000493012345657183046"
                           "8293"));
    EXPECT_EQ(MakeCallCallId(-5, "1", "2", "3"), CMD5::Digest("-5123"));
}

TEST(CallIdTest, RegistrationCallIdsFollowTheCounterFrom1000AndWrapAfter10000) {
    CRegistrationCounter counter;
    EXPECT_EQ(counter.NextCallId(), CMD5::Digest("1000"));
    EXPECT_EQ(counter.NextCallId(), CMD5::Digest("1001"));
    while (counter.value() != 10000) {
        counter.NextCallId();
    }
    EXPECT_EQ(counter.NextCallId(), CMD5::Digest("10000"));
    EXPECT_EQ(counter.value(), 1000);
    EXPECT_EQ(counter.NextCallId(), CMD5::Digest("1000"));
}

}  // namespace
}  // namespace orvane::sip
