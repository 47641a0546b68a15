/*
 * Checks the scrambling applied to RTP and RTCP packets: each scramble must be undone exactly by
 * its inverse, with the 12-byte RTP header and the first 8 RTCP bytes left as they are. RTP
 * payloads are transformed in 16-byte blocks, then in whole 4-byte words, and any leftover bytes
 * are kept unchanged. RTCP is padded so that everything after its first 8 bytes fills whole
 * blocks. A result with no value leaves the packet as it is, and an empty vector drops it. The
 * callbacks apply this only to the channel held in a shared atomic.
 */
#include "media/scrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mediaengine/mediaengine.h"
#include "mediaengine/rtcp_packet.h"

namespace orvane::media {
namespace {

std::vector<uint8_t> fromHex(const std::string& hex) {
    // Turns pairs of hex digits into bytes; a trailing odd digit is ignored, since the loop needs
    // two digits left.
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<uint8_t> rtpHeader() {
    // A 12-byte RTP header whose first byte sets version 2 with no padding, extension or CSRC
    // entries.
    return {0x80, 0x00, 0x12, 0x34, 0, 0, 0x01, 0x40, 0xde, 0xad, 0xbe, 0xef};
}

std::vector<uint8_t> counting(size_t n, uint8_t from = 0) {
    // Bytes from, from + 1 and so on, wrapping at 256.
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = uint8_t(from + i);
    }
    return bytes;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Scrambler, KeysAreLittleEndianWordsOfTheKeyTexts) {
    EXPECT_EQ(rtpScrambleKey()[0], 0x3771644Cu);   // "Ldq7"
    EXPECT_EQ(rtcpScrambleKey()[3], 0x77476633u);  // "3fGw"
}

TEST(Scrambler, RtpPacketOf28BytesIsOneBlock) {
    const auto packet = concat(rtpHeader(), counting(16));
    // 12 header bytes plus 16 payload bytes make exactly one block, so the header stays and only
    // the 16 bytes change.
    const auto scrambled = scrambleRtp(packet);
    ASSERT_TRUE(scrambled);
    EXPECT_EQ(*scrambled, concat(rtpHeader(), fromHex("c88f99b0b2c796ae90bb7e8c88a390c6")));
    EXPECT_EQ(unscrambleRtp(*scrambled), packet);
}

TEST(Scrambler, ShortFinalBlockTransformsWholeWordsAndLeavesTheRest) {
    // 22 payload bytes: one block, one more word, and two bytes that stay as they are.
    const auto packet = concat(rtpHeader(), concat(counting(16), fromHex("aabbccddeef1")));
    const auto scrambled = scrambleRtp(packet);
    ASSERT_TRUE(scrambled);
    // The first 16 bytes scramble exactly as in the one-block test, independent of the bytes after
    // them; "aabbccdd" becomes a transformed word and "eef1" stays.
    EXPECT_EQ(*scrambled, concat(rtpHeader(), fromHex("c88f99b0b2c796ae90bb7e8c88a390c6"
                                                      "6235576eeef1")));
    EXPECT_EQ(unscrambleRtp(*scrambled), packet);
}

TEST(Scrambler, PacketsOfTwelveBytesOrLessPassUntouched) {
    // A header with no payload gives no value, so the packet is sent as it is.
    EXPECT_FALSE(scrambleRtp(rtpHeader()));
    EXPECT_FALSE(unscrambleRtp(rtpHeader()));
    EXPECT_FALSE(scrambleRtcp(counting(12)));
}

TEST(Scrambler, IncomingRtpPaddingIsRemoved) {
    auto packet = concat(rtpHeader(), counting(16));
    // Sets the RTP padding bit, and the last byte gives the padding count, so unscrambling strips
    // 4 of the 28 bytes and clears the bit again, back to 0x80.
    packet[0] |= 0x20;
    packet.back() = 4;  // the last four bytes are padding
    const auto unscrambled = unscrambleRtp(*scrambleRtp(packet));
    ASSERT_TRUE(unscrambled);
    EXPECT_EQ(unscrambled->size(), 24u);
    EXPECT_EQ((*unscrambled)[0], 0x80);
    // Padding longer than the payload: dropped.
    packet.back() = 40;
    EXPECT_EQ(unscrambleRtp(*scrambleRtp(packet)), std::vector<uint8_t>{});
}

TEST(Scrambler, RtcpOfWholeBlocksGetsNoPadding) {
    const auto packet = concat({0x81, 201, 0, 5, 0, 0, 0, 7}, counting(16));
    const auto scrambled = scrambleRtcp(packet);
    ASSERT_TRUE(scrambled);
    EXPECT_EQ(*scrambled, fromHex("81c90005000000078cca8baca8c190a094ba949781b294c0"));
    EXPECT_EQ(unscrambleRtcp(*scrambled), packet);
}

TEST(Scrambler, RtcpIsPaddedToWholeBlocksInItsLastPart) {
    // An empty receiver report and a BYE: 16 bytes, 8 past the header, so 8 bytes of padding.
    const auto packet = fromHex("80c900010000000781cb000100000007");
    const auto scrambled = scrambleRtcp(packet);
    ASSERT_TRUE(scrambled);
    EXPECT_EQ(*scrambled, fromHex("80c90001000000072d0089acacc696a08da28b8196a685c1"));
    EXPECT_EQ(unscrambleRtcp(*scrambled), packet);
}

TEST(Scrambler, MalformedRtcpIsRejected) {
    // A part claiming more words than the packet holds.
    EXPECT_EQ(scrambleRtcp(fromHex("80c9000900000007aabbccdd")), std::nullopt);  // 12 bytes
    // The 12-byte version above is left alone, like any packet of 12 bytes or less; at 16 bytes
    // the bad length is detected and the packet is dropped.
    EXPECT_EQ(scrambleRtcp(fromHex("80c90009000000070102030405060708")), std::vector<uint8_t>{});
    // Incoming of a size that cannot be scrambled is left to the library.
    EXPECT_EQ(unscrambleRtcp(counting(20)), std::nullopt);
    // Block-sized but garbage once unscrambled: dropped.
    EXPECT_EQ(unscrambleRtcp(counting(24)), std::vector<uint8_t>{});
}

TEST(Scrambler, EveryReportTheLibraryBuildsSurvivesTheRoundTrip) {
    // Reports with 0 to 3 blocks and names of 0 to 11 characters, with a sender section on odd
    // name lengths and a BYE appended on every third, cover many lengths and compound packets;
    // each has to fill whole blocks after its first 8 bytes and come back unchanged.
    for (size_t blocks = 0; blocks < 4; ++blocks) {
        for (size_t name = 0; name < 12; ++name) {
            mediaengine::RtcpReport report;
            report.ssrc = 0x1234;
            if (name % 2) {
                report.sender = mediaengine::RtcpSenderInfo{1, 2, 3, 4};
            }
            report.blocks.resize(blocks);
            auto packet = mediaengine::buildRtcpReport(report, std::string(name, 'n'));
            const auto bye = mediaengine::buildRtcpBye(0x1234);
            if (name % 3 == 0) {
                packet.insert(packet.end(), bye.begin(), bye.end());
            }
            const auto scrambled = scrambleRtcp(packet);
            ASSERT_TRUE(scrambled);
            EXPECT_EQ((scrambled->size() - 8) % 16, 0u);
            EXPECT_EQ(unscrambleRtcp(*scrambled), packet);
        }
    }
}

TEST(Scrambler, InverseRestoresRandomRtpPacketsExactly) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        // 13 to 312 bytes, so there is always at least one payload byte after the header.
        std::vector<uint8_t> packet(13 + random() % 300);
        for (auto& byte : packet) {
            byte = uint8_t(random());
        }
        // With the padding bit clear, the inverse strips nothing, so the round trip has to be
        // exact.
        packet[0] = 0x80;  // no padding bit
        EXPECT_EQ(unscrambleRtp(*scrambleRtp(packet)), packet);
    }
}

TEST(Scrambler, CallbacksTransformOnlyTheCurrentChannel) {
    // The channel whose packets are transformed; the call for channel 4 returns 0.
    std::atomic<int> current{3};
    const auto packet = concat(rtpHeader(), counting(16));
    // TS_TRANSFORM_HEADROOM extra bytes give room for a packet that grows when scrambled.
    std::vector<uint8_t> out(packet.size() + TS_TRANSFORM_HEADROOM);
    int out_len = int(out.size());
    EXPECT_EQ(scrambleOutgoing(&current, 4, TS_PACKET_RTP, packet.data(), int(packet.size()),
                               out.data(), &out_len),
              0);
    // Returns 1 for the current channel and sets out_len to the scrambled size, which the
    // unscramble below then uses.
    ASSERT_EQ(scrambleOutgoing(&current, 3, TS_PACKET_RTP, packet.data(), int(packet.size()),
                               out.data(), &out_len),
              1);
    std::vector<uint8_t> back(out.size());
    int back_len = int(back.size());
    ASSERT_EQ(
        unscrambleIncoming(&current, 3, TS_PACKET_RTP, out.data(), out_len, back.data(), &back_len),
        1);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + back_len), packet);
}

}  // namespace
}  // namespace orvane::media
