/*
 * Runs each built-in codec on a sine tone and checks four things: the codec list and its RTP
 * payload types, how well a tone survives encoding and decoding, that payloads of impossible
 * length are refused, and that concealment carries on and then fades. roundTrip sends the tone
 * through one encoder and one decoder in packets of the codec's default size, and the checks
 * measure the result with the support helpers.
 */
#include <gtest/gtest.h>

#include "mediaengine/builtin_codecs.h"
#include "support/audio_check.h"

namespace orvane::mediaengine {
namespace {

// Encodes and decodes a tone packet by packet as a call would.
std::vector<int16_t> roundTrip(const CodecSpec& codec, const std::vector<int16_t>& input) {
    auto encoder = codec.makeEncoder();
    auto decoder = codec.makeDecoder();
    std::vector<int16_t> output;
    // The codec's own default packet length is used, so each codec is tested at the packet size a
    // call would use.
    const size_t packet = size_t(codec.default_packet_samples);
    // Both buffers are far larger than any packet and are reused for every packet; encode and
    // decode write only the leading part and report how much they wrote.
    std::vector<uint8_t> payload(2000);
    std::vector<int16_t> decoded(4000);
    // A partial packet at the end is dropped: with 240-sample packets, 8000 input samples give 33
    // packets (7920 samples) and the last 80 are never encoded.
    for (size_t at = 0; at + packet <= input.size(); at += packet) {
        const int bytes = encoder->encode({input.data() + at, packet}, payload);
        EXPECT_GT(bytes, 0) << codec.name;
        // samplesIn must work out the sample count from the byte length alone, before any
        // decoding, and must agree with what decode then returns.
        EXPECT_EQ(decoder->samplesIn(size_t(bytes)), int(packet)) << codec.name;
        const int n = decoder->decode({payload.data(), size_t(bytes)}, decoded);
        EXPECT_EQ(n, int(packet)) << codec.name;
        // std::max keeps a failed decode (a negative count) from becoming a negative iterator
        // offset; such a packet adds no samples.
        output.insert(output.end(), decoded.begin(), decoded.begin() + std::max(n, 0));
    }
    return output;
}

// The order counts as well as the names: found must match expected element by element, in the
// order builtinCodecs returns them.
TEST(Codecs, BuiltInListHasTheFourCodecsWithTheirPayloads) {
    std::vector<std::pair<std::string, int>> found;
    for (const auto& codec : builtinCodecs()) {
        found.emplace_back(codec.name, codec.payload_type);
    }
    // The payload numbers are the static RTP payload types: 18 for G.729, 0 for µ-law and 8 for
    // A-law.
    std::vector<std::pair<std::string, int>> expected = {
        {"G.729", 18}, {"G.711 uLaw", 0}, {"G.711 ALaw", 8}};
#ifdef ORVANE_WITH_G723
    // When G.723 is built in it comes first in the list, with static payload type 4.
    expected.insert(expected.begin(), {"G.723", 4});
#endif
    EXPECT_EQ(found, expected);
}

TEST(Codecs, EachCodecCarriesAToneAtItsFrequencyAndLevel) {
    // One second of a 600 Hz tone at amplitude 8000, sampled at 8 kHz.
    const auto input = test::sineTone(600, 8000, 8000, 8000);
    for (const auto& codec : builtinCodecs()) {
        const auto output = roundTrip(codec, input);
        // At least 4000 samples must come back, so some audio is left after the first half second
        // is skipped.
        ASSERT_GE(output.size(), 4000u) << codec.name;
        // Skip the first half second: the speech codecs need time to settle.
        const std::span<const int16_t> tail(output.data() + 4000, output.size() - 4000);
        const double at_tone = test::toneAmplitude(tail, 600, 8000);
        const double elsewhere = test::toneAmplitude(tail, 1500, 8000);
        // A tolerance of half the level, so anything from 4000 to 12000 passes; the lossy speech
        // codecs do not keep the level exactly.
        EXPECT_NEAR(at_tone, 8000, 8000 * 0.5) << codec.name;
        // Energy at an unrelated 1500 Hz must stay under a tenth of the tone's level, which is
        // below 800 for a tone that keeps its full 8000.
        EXPECT_LT(elsewhere, at_tone / 10) << codec.name;
    }
}

TEST(Codecs, DecodersRefusePayloadsOfImpossibleLength) {
    for (const auto& codec : builtinCodecs()) {
        auto decoder = codec.makeDecoder();
        // An empty payload holds no audio, so the count must be 0 or an error.
        EXPECT_LT(decoder->samplesIn(0), 1) << codec.name;
        std::vector<int16_t> out(8);
        // 160 zero bytes decode to far more than the 8 samples that out can hold, so decode has to
        // return -1.
        const uint8_t payload[160] = {};
        // More audio than the output can hold is refused, not written past the end.
        EXPECT_EQ(decoder->decode(payload, out), -1) << codec.name;
    }
    // 7 bytes is not a length a G.729 payload can have, so samplesIn reports -1.
    EXPECT_EQ(g729Codec().makeDecoder()->samplesIn(7), -1);
    // 10-byte frames of 80 samples each, plus a 2-byte comfort-noise frame of 80 samples: 10 + 10
    // + 2 bytes give 160 + 80 = 240 samples.
    EXPECT_EQ(g729Codec().makeDecoder()->samplesIn(22), 240);  // two frames and comfort noise
}

TEST(Codecs, ConcealmentContinuesTheLastAudioAndFades) {
    // A fifth of a second (1600 samples) of a 500 Hz tone, enough to fill each decoder's history
    // before the gap.
    const auto input = test::sineTone(500, 8000, 8000, 1600);
    for (const auto& codec : builtinCodecs()) {
        auto encoder = codec.makeEncoder();
        auto decoder = codec.makeDecoder();
        std::vector<uint8_t> payload(2000);
        std::vector<int16_t> decoded(2000);
        const size_t packet = size_t(codec.default_packet_samples);
        for (size_t at = 0; at + packet <= input.size(); at += packet) {
            const int bytes = encoder->encode({input.data() + at, packet}, payload);
            decoder->decode({payload.data(), size_t(bytes)}, decoded);
        }
        std::vector<int16_t> gap(160);
        // No packet arrives, so the decoder makes up 160 samples from the audio it decoded last.
        decoder->conceal(gap);
        // The first concealed frame still carries the tone, with an RMS above 500.
        EXPECT_GT(test::rmsLevel(gap), 500) << codec.name;
        // gap is overwritten on each call, so only the 51st concealed frame is measured; by then
        // the concealment must have faded below 500.
        for (int i = 0; i < 50; ++i) {
            decoder->conceal(gap);
        }
        EXPECT_LT(test::rmsLevel(gap), 500) << codec.name;
    }
}

}  // namespace
}  // namespace orvane::mediaengine
