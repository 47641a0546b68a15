#include "mediaengine/playout_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mediaengine/builtin_codecs.h"
#include "support/audio_check.h"

namespace orvane::mediaengine {
namespace {

constexpr int kPacket = 160;

// A 400 Hz tone cut into PCMU packets, fed to a playout buffer in a chosen order.
class PlayoutBufferTest : public ::testing::Test {
  protected:
    PlayoutBufferTest()
        : buffer_([](int pt) { return pt == 0 ? pcmuCodec().makeDecoder() : nullptr; },
                  {4000, true}) {
        const auto tone = test::sineTone(400, 10000, 8000, 100 * kPacket);
        auto encoder = pcmuCodec().makeEncoder();
        for (size_t at = 0; at < tone.size(); at += kPacket) {
            std::vector<uint8_t> payload(kPacket);
            encoder->encode({tone.data() + at, size_t(kPacket)}, payload);
            packets_.push_back(std::move(payload));
        }
    }

    void put(size_t index) {
        EXPECT_TRUE(buffer_.put(5000 + uint32_t(index * kPacket), 0, packets_[index]));
    }

    // Plays count packets' worth of audio, 10 ms at a time.
    std::vector<int16_t> play(size_t packets) {
        std::vector<int16_t> out;
        std::vector<int16_t> frame(80);
        for (size_t i = 0; i < packets * 2; ++i) {
            buffer_.pull(frame);
            out.insert(out.end(), frame.begin(), frame.end());
        }
        return out;
    }

    PlayoutBuffer buffer_;
    std::vector<std::vector<uint8_t>> packets_;
};

TEST_F(PlayoutBufferTest, SilenceBeforeTheFirstPacket) {
    const auto out = play(3);
    EXPECT_EQ(test::rmsLevel(out), 0);
    EXPECT_EQ(buffer_.concealedFrames(), 0u);
}

TEST_F(PlayoutBufferTest, ReorderedPacketsPlayInTimestampOrder) {
    // Packets arrive in pairs swapped, two at a time per 20 ms of playout.
    std::vector<int16_t> out;
    for (size_t i = 0; i + 1 < 40; i += 2) {
        put(i + 1);
        put(i);
        const auto part = play(2);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(buffer_.concealedFrames(), 0u);
    const std::span<const int16_t> steady(out.data() + 800, out.size() - 800);
    EXPECT_NEAR(test::toneAmplitude(steady, 400, 8000), 10000, 1500);
}

TEST_F(PlayoutBufferTest, LostPacketsAreConcealedWithoutAGap) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < 40; ++i) {
        if (i != 20) {
            put(i);
        }
        const auto part = play(1);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(buffer_.concealedFrames(), 1u);
    // The packet-sized stretch where packet 20 was due is not silent.
    const std::span<const int16_t> gap(out.data() + 20 * kPacket, kPacket);
    EXPECT_GT(test::rmsLevel(gap), 2000);
}

TEST_F(PlayoutBufferTest, UnknownPayloadsAndEmptyPacketsAreRefused) {
    EXPECT_FALSE(buffer_.put(0, 96, packets_[0]));
    EXPECT_FALSE(buffer_.put(0, 0, {}));
}

TEST_F(PlayoutBufferTest, BacklogBeyondTheMaximumDelayIsDropped) {
    // 60 packets (1.2 s) arrive at once; the buffer may hold at most 0.5 s.
    for (size_t i = 0; i < 60; ++i) {
        put(i);
    }
    play(60);
    // What is left to play afterwards is no more than the allowed delay.
    const auto rest = play(40);
    size_t audible = 0;
    for (size_t at = 0; at + kPacket <= rest.size(); at += kPacket) {
        if (test::rmsLevel({rest.data() + at, size_t(kPacket)}) > 5000) {
            ++audible;
        }
    }
    EXPECT_LE(audible, 25u);
}

}  // namespace
}  // namespace orvane::mediaengine
