/*
 * Checks that MakeCallerLabels swaps only the exact placeholder texts for language labels and
 * passes every other value through unchanged.
 */
#include "ui/core/caller_labels.h"

#include <gtest/gtest.h>

namespace orvane::ui {
namespace {

// Passed as the label lookup, so a replaced field shows its key in brackets and the expected
// values name the key that was used.
std::string Bracket(const std::string& key) {
    return "[" + key + "]";
}

TEST(CallerLabelsTest, MissingOrAnonymousCallersAreShownAsUnknown) {
    struct Case {
        CallerTexts in;
        CallerLabels out;
    } cases[] = {
        {{"Alice", "5551234", "4990001"}, {"Alice", "5551234", "4990001"}},
        {{"Unknown Name", "Anonymous", "Unknown Number"},
         {"[UNKNOWN_DISPLAYNAME_LABEL]", "[UNKNOWN_CALLERID_LABEL]", "[UNKNOWN_NUMBER_LABEL]"}},
        {{"x", "\"Anonymous\"", "1"}, {"x", "[UNKNOWN_CALLERID_LABEL]", "1"}},
        {{"x", "Unknown Number", "1"}, {"x", "[UNKNOWN_CALLERID_LABEL]", "1"}},
        // Only the exact placeholders are replaced.
        {{"Anonymous", "anonymous", "2"}, {"Anonymous", "anonymous", "2"}},
    };
    for (const auto& c : cases) {
        const CallerLabels got = MakeCallerLabels(c.in, Bracket);
        EXPECT_EQ(got.displayName, c.out.displayName);
        // The input caller number is printed on failure because most cases differ in that field;
        // "Unknown Number" there becomes the caller-ID label, not the number label.
        EXPECT_EQ(got.callerNumber, c.out.callerNumber) << c.in.callerNumber;
        EXPECT_EQ(got.calledNumber, c.out.calledNumber);
    }
}

}  // namespace
}  // namespace orvane::ui
