/*
 * Checks the MD5 helper against known digests and the two Call-ID sources built on it. Per-call
 * IDs hash a time, number, user and PIN. Registration IDs hash a counter that runs from 1000 to
 * 10000 and wraps. The counter tests read value() to see which number the next ID will hash.
 */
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

// The parts are joined as plain decimal text with no separator, so a negative time keeps its minus
// sign: -5, 1, 2, 3 hash as "-5123".
TEST(CallIdTest, CallIdIsTheDigestOfTimeNumberUserAndPinWithoutSeparators) {
    EXPECT_EQ(MakeCallCallId(1700000000, "4930123456", "57183046", "8293"),
              CMD5::Digest("1700000000493012345657183046"
                           "8293"));
    EXPECT_EQ(MakeCallCallId(-5, "1", "2", "3"), CMD5::Digest("-5123"));
}

TEST(CallIdTest, RegistrationCallIdsFollowTheCounterFrom1000AndWrapAfter10000) {
    CRegistrationCounter counter(1000);
    EXPECT_EQ(counter.NextCallId(), CMD5::Digest("1000"));
    EXPECT_EQ(counter.NextCallId(), CMD5::Digest("1001"));
    // Stops once the next ID will be for 10000, to prove that the last value is still issued
    // before the wrap back to 1000.
    while (counter.value() != 10000) {
        counter.NextCallId();
    }
    EXPECT_EQ(counter.NextCallId(), CMD5::Digest("10000"));
    EXPECT_EQ(counter.value(), 1000);
    EXPECT_EQ(counter.NextCallId(), CMD5::Digest("1000"));
}

TEST(CallIdTest, EachCounterStartsAtARandomPointOfItsRange) {
    std::set<int> starts;
    for (int i = 0; i < 20; ++i) {
        const CRegistrationCounter counter;
        EXPECT_GE(counter.value(), CRegistrationCounter::kFirst);
        EXPECT_LE(counter.value(), CRegistrationCounter::kLast);
        starts.insert(counter.value());
    }
    // Twenty draws from 9001 values: all equal would mean a fixed start.
    EXPECT_GT(starts.size(), 1u);
}

TEST(CallIdTest, AStartOutsideTheRangeBecomesTheFirstValue) {
    EXPECT_EQ(CRegistrationCounter(999).value(), 1000);
    EXPECT_EQ(CRegistrationCounter(10001).value(), 1000);
    EXPECT_EQ(CRegistrationCounter(10000).value(), 10000);
}

}  // namespace
}  // namespace orvane::sip
