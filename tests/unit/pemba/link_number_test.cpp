/*
 * Checks NumberFromLink on plain numbers and on tel: and callto: links. The scheme is
 * case-insensitive, percent escapes are decoded, separators and parameters are dropped, and * and
 * # are kept. Empty input, or an incomplete or invalid escape, gives no number.
 */
#include <gtest/gtest.h>

#include "pemba/call/link_number.h"

namespace orvane::pemba {
namespace {

TEST(LinkNumberTest, TakesTheNumberOutOfPlainArgumentsAndLinks) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"18005550100", "18005550100"},
        {"tel:+1-800-555-0100", "+18005550100"},
        {"TEL:+44%2020%207946%200958", "+442079460958"},
        {"tel:5550100;phone-context=example.com", "5550100"},
        {"callto://18005550100/", "18005550100"},
        {"callto:(800) 555.0100", "8005550100"},
        {"tel:*72#", "*72#"},
        {"tel:", std::nullopt},
        {"tel:%2", std::nullopt},
        {"tel:%zz1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [argument, number] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(NumberFromLink(argument), number);
    }
}

}  // namespace
}  // namespace orvane::pemba
