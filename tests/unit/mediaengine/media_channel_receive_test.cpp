// The receive side of a channel driven packet by packet, without sockets or threads.
#include <gtest/gtest.h>

#include "mediaengine/builtin_codecs.h"
#include "mediaengine/media_channel.h"
#include "mediaengine/rtcp_packet.h"
#include "support/audio_check.h"

namespace orvane::mediaengine {
namespace {

// Feeds PCMU packets straight into MediaChannel::receiveRtp and pulls audio through playoutFrame,
// so the tests control exactly when each packet arrives.
class ChannelReceiveTest : public ::testing::Test {
  protected:
    ChannelReceiveTest() {
        // The receive side gets default settings and the built-in codecs, so payload type 0
        // decodes as PCMU.
        channel_.configureReceive(TSChannelConfig{}, builtinCodecs());
        // One second of a 700 Hz tone, a whole number of cycles, so the slice taken at the wrap
        // from sample 7999 back to 0 stays continuous.
        tone_ = test::sineTone(700, 8000, 8000, 8000);
    }

    // One 20 ms PCMU packet of the tone, then 20 ms of playout.
    std::vector<int16_t> exchange(uint32_t ssrc, uint16_t sequence, uint32_t timestamp) {
        uint8_t payload[160];
        // The timestamp chooses a 160-aligned slice of the tone: timestamp 1160 gives 1160 / 160 ×
        // 160 = 1120.
        encoder_->encode({tone_.data() + (timestamp % 8000) / 160 * 160, 160}, payload);
        uint8_t packet[200];
        // Payload type 0 is PCMU; the marker bit is off.
        const size_t length = writeRtp({false, 0, sequence, timestamp, ssrc}, payload, packet);
        channel_.receiveRtp({packet, length}, sockaddr_in{});
        std::vector<int16_t> out(160);
        // Two 10 ms frames of 80 samples play out exactly the 20 ms that one packet brought, so
        // the buffer neither fills up nor runs dry.
        channel_.playoutFrame({out.data(), 80});
        channel_.playoutFrame({out.data() + 80, 80});
        return out;
    }

    // controls_ is declared before channel_, so it is constructed before channel_ takes a
    // reference to it.
    VoiceControls controls_;
    MediaChannel channel_{1, controls_};
    std::unique_ptr<AudioEncoder> encoder_ = pcmuCodec().makeEncoder();
    std::vector<int16_t> tone_;
};

TEST_F(ChannelReceiveTest, SequenceWrapAndNewSourceKeepTheSoundGoing) {
    std::vector<int16_t> heard;
    for (uint32_t i = 0; i < 50; ++i) {
        // Sequence numbers run from 65510 and wrap to 0 at i = 26; no loss may be counted across
        // the wrap.
        const auto part = exchange(1, uint16_t(65510 + i), 1000 + 160 * i);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    TSChannelStats stats = channel_.stats();
    EXPECT_EQ(stats.packets_received, 50u);
    EXPECT_EQ(stats.packets_lost, 0u);
    // The far end restarts: new source, new sequence, a timestamp far away.
    for (uint32_t i = 0; i < 50; ++i) {
        const auto part = exchange(2, uint16_t(7 + i), 3000000000u + 160 * i);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    stats = channel_.stats();
    EXPECT_EQ(stats.remote_ssrc, 2u);
    EXPECT_EQ(stats.packets_lost, 0u);
    // The last 4000 samples, half a second of the new source, must carry the tone at about its
    // full 8000.
    const std::span<const int16_t> after(heard.end() - 4000, heard.end());
    EXPECT_NEAR(test::steadyToneAmplitude(after, 700, 8000), 8000, 1500);
}

TEST_F(ChannelReceiveTest, GarbageAndForeignPayloadsAreIgnored) {
    const uint8_t junk[] = {0x80, 0x60, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 1, 2, 3};
    // The 15 bytes are a header and a short payload.
    channel_.receiveRtp(junk, sockaddr_in{});       // payload type 96: no decoder
    channel_.receiveRtp({junk, 5}, sockaddr_in{});  // too short
    channel_.receiveRtcp({junk, 7});                // too short
    const auto bye = buildRtcpBye(9);
    channel_.receiveRtcp(bye);
    const TSChannelStats stats = channel_.stats();
    // Only the well-formed packet with a foreign payload type counts as received; the 5-byte one
    // does not.
    EXPECT_EQ(stats.packets_received, 1u);
    // The BYE is the only RTCP packet counted; the 7-byte one is too short.
    EXPECT_EQ(stats.rtcp_received, 1u);
    std::vector<int16_t> out(80);
    channel_.playoutFrame(out);
    // Nothing decodable was queued, so playout is pure silence.
    EXPECT_EQ(test::rmsLevel(out), 0);
}

}  // namespace
}  // namespace orvane::mediaengine
