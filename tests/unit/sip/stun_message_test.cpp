/*
 * Tests for building STUN Binding Requests and for parsing responses. Small byte builders nest
 * big-endian values into attributes and attributes into a full response with a 20-byte header.
 * This way each test states its datagram as a list of attributes. The parse tests check both the
 * boolean result and which StunMessage fields were filled, because a failed parse can still leave
 * the header and earlier attributes read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sip/stun_message.h"

namespace orvane::sip {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

Bytes Attribute(unsigned type, const Bytes& value) {
    Bytes out;
    Put16(out, type);
    Put16(out, static_cast<unsigned>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

// Yields 8 bytes for a 4-byte IP: a zero byte, the family, the port and the address.
Bytes Address(std::uint8_t family, unsigned port, Bytes ip) {
    Bytes value = {0, family};
    Put16(value, port);
    value.insert(value.end(), ip.begin(), ip.end());
    return value;
}

// A Binding Response for test id with the given attributes; length taken from them.
Bytes Response(std::uint8_t test_id, const std::vector<Bytes>& attributes) {
    Bytes body;
    for (const Bytes& attribute : attributes) {
        body.insert(body.end(), attribute.begin(), attribute.end());
    }
    Bytes out;
    Put16(out, 0x0101);
    Put16(out, static_cast<unsigned>(body.size()));
    // The transaction id starts with the test id. Bytes 1 to 15 are fixed, so tests can check the
    // first byte alone.
    out.push_back(test_id);
    for (int i = 1; i < 16; ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

const Bytes kMapped = Attribute(0x0001, Address(1, 40000, {198, 51, 100, 1}));
const Bytes kChanged = Attribute(0x0005, Address(1, 3479, {198, 51, 100, 11}));

TEST(StunRequestTest, BindingRequestCarriesTestIdAndChangeRequest) {
    const Bytes request = MakeStunBindingRequest(10, kStunChangeIp);
    // 20 header bytes plus one 8-byte change-request attribute: type 3, length 4, flag value 4.
    ASSERT_EQ(request.size(), 28u);
    EXPECT_EQ(request[0], 0x00);
    EXPECT_EQ(request[1], 0x01);
    EXPECT_EQ(request[2], 0x00);
    EXPECT_EQ(request[3], 0x08);
    EXPECT_EQ(request[4], 10);
    EXPECT_EQ(Bytes(request.begin() + 20, request.end()), Bytes({0, 3, 0, 4, 0, 0, 0, 4}));
    // Two requests with the same test id must still differ in transaction bytes 5 to 19.
    const Bytes other = MakeStunBindingRequest(10, kStunChangeIp);
    EXPECT_NE(Bytes(request.begin() + 5, request.begin() + 20),
              Bytes(other.begin() + 5, other.begin() + 20));
}

TEST(StunParserTest, ReadsMappedAndChangedAddresses) {
    const Bytes message = Response(1, {kMapped, kChanged});
    StunMessage parsed;
    ASSERT_TRUE(ParseStunMessage(message.data(), message.size(), &parsed));
    EXPECT_EQ(parsed.transaction_id[0], 1);
    ASSERT_TRUE(parsed.has_mapped_address);
    EXPECT_EQ(parsed.mapped_address, (StunAddress{0xC6336401, 40000}));
    ASSERT_TRUE(parsed.has_changed_address);
    EXPECT_EQ(parsed.changed_address, (StunAddress{0xC633640B, 3479}));
}

struct ParseCase {
    const char* name;
    std::vector<Bytes> attributes;
    bool valid;
    bool mapped_read;
};

class StunParseRuleTest : public ::testing::TestWithParam<ParseCase> {};

// Every case places its attributes after a valid header, so the header and test id are read even
// when the body is refused. The error text is set exactly when the parse fails.
TEST_P(StunParseRuleTest, AppliesTheRule) {
    const ParseCase& c = GetParam();
    const Bytes message = Response(2, c.attributes);
    StunMessage parsed;
    std::string error;
    EXPECT_EQ(ParseStunMessage(message.data(), message.size(), &parsed, &error), c.valid);
    EXPECT_EQ(error.empty(), c.valid) << error;
    EXPECT_TRUE(parsed.has_header);
    EXPECT_EQ(parsed.transaction_id[0], 2);  // still counts as an answer to its test
    EXPECT_EQ(parsed.has_mapped_address, c.mapped_read);
}

// Attributes are read in order and the first bad one ends the parse. A mapped address placed
// before it is kept (IntegrityOf16Bytes), but one placed after it is not. Unknown 0x8023 is
// skipped while unknown 0x0020 fails. Username 252 passes and 256 fails, a 5-byte password fails,
// and error code 261 passes while 262 fails.
INSTANTIATE_TEST_SUITE_P(
    Rules, StunParseRuleTest,
    ::testing::Values(
        ParseCase{"OptionalUnknownIsSkipped", {Attribute(0x8023, {1, 2, 3}), kMapped}, true, true},
        ParseCase{
            "MandatoryUnknownStopsTheParse", {Attribute(0x0020, Bytes(8)), kMapped}, false, false},
        ParseCase{"Ipv6FamilyIsRejected", {Attribute(0x0001, Bytes(8, 0)), kMapped}, false, false},
        ParseCase{
            "Ipv6MappedAddress", {Attribute(0x0001, Address(2, 1, {0, 0, 0, 0}))}, false, false},
        ParseCase{"AddressOfSevenBytes", {Attribute(0x0005, Bytes(7, 1)), kMapped}, false, false},
        ParseCase{"ChangeRequestOfFourBytes", {Attribute(0x0003, Bytes(4)), kMapped}, true, true},
        ParseCase{
            "ChangeRequestOfEightBytes", {Attribute(0x0003, Bytes(8)), kMapped}, false, false},
        ParseCase{"IntegrityOf20Bytes", {kMapped, Attribute(0x0008, Bytes(20))}, true, true},
        ParseCase{"IntegrityOf16Bytes", {kMapped, Attribute(0x0008, Bytes(16))}, false, true},
        ParseCase{
            "UsernameMultipleOfFour", {Attribute(0x0006, Bytes(252, 'a')), kMapped}, true, true},
        ParseCase{"UsernameOf256", {Attribute(0x0006, Bytes(256, 'a')), kMapped}, false, false},
        ParseCase{
            "PasswordNotMultipleOfFour", {Attribute(0x0007, Bytes(5, 'a')), kMapped}, false, false},
        ParseCase{"ErrorCodeOf261", {Attribute(0x0009, Bytes(261)), kMapped}, true, true},
        ParseCase{"ErrorCodeOf262", {Attribute(0x0009, Bytes(262)), kMapped}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StunParserTest, HeaderLengthMustMatchTheDatagram) {
    Bytes message = Response(3, {kMapped});
    // One trailing byte makes the datagram longer than the header's length field claims.
    message.push_back(0);
    StunMessage parsed;
    EXPECT_FALSE(ParseStunMessage(message.data(), message.size(), &parsed));
    EXPECT_TRUE(parsed.has_header);
    EXPECT_EQ(parsed.transaction_id[0], 3);
    EXPECT_FALSE(parsed.has_mapped_address);
}

TEST(StunParserTest, AttributeLongerThanTheRestIsInvalid) {
    // Byte 23 is the low length byte of the first attribute, right after the 20-byte header and
    // the 2-byte type.
    Bytes message = Response(1, {kMapped});
    message[20 + 3] = 12;  // mapped address claims 12 bytes, 8 remain
    StunMessage parsed;
    EXPECT_FALSE(ParseStunMessage(message.data(), message.size(), &parsed));
    EXPECT_FALSE(parsed.has_mapped_address);
}

TEST(StunParserTest, ShortDatagramHasNoHeader) {
    // Nineteen bytes is one short of the STUN header.
    const Bytes message(19, 1);
    StunMessage parsed;
    EXPECT_FALSE(ParseStunMessage(message.data(), message.size(), &parsed));
    EXPECT_FALSE(parsed.has_header);
    // A null buffer with zero length fails too.
    EXPECT_FALSE(ParseStunMessage(nullptr, 0, &parsed));
}

}  // namespace
}  // namespace orvane::sip
