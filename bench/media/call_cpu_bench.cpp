// CPU cost of one second of call for each codec: microphone frames through echo cancellation,
// the encoder, RTP and scrambling to the wire, and back through unscrambling, the jitter buffer
// and the decoder to the speaker. Real time per iteration / 1 s is the share of one core.
#include <benchmark/benchmark.h>

#include "media/scrambler.h"
#include "mediaengine/audio_processing.h"
#include "mediaengine/builtin_codecs.h"
#include "mediaengine/playout_buffer.h"
#include "mediaengine/rtp_packet.h"
#include "mediaengine/voice_controls.h"
#include "support/audio_check.h"

namespace orvane::mediaengine {
namespace {

void OneSecondOfCall(benchmark::State& state) {
    const auto codecs = builtinCodecs();
    const CodecSpec& codec = codecs[size_t(state.range(0))];
    state.SetLabel(codec.name);
    // The far end says something else than the microphone hears, as in a call.
    auto speech = test::sineTone(300, 4000, 8000, 8000);
    const auto other = test::sineTone(1170, 2000, 8000, 8000);
    for (size_t i = 0; i < speech.size(); ++i) {
        speech[i] = int16_t(speech[i] + other[i] * ((i / 800) % 2));
    }
    auto encoder = codec.makeEncoder();
    PlayoutBuffer playout([&](int) { return codec.makeDecoder(); }, {2000, true});
    AudioProcessing processing(VoiceControls::defaultDuplex(), 80, 8000);
    const size_t packet = size_t(codec.default_packet_samples);
    std::vector<int16_t> mic(80);
    std::vector<int16_t> speaker(80);
    std::vector<int16_t> pending;
    uint8_t payload[1500];
    uint8_t wire[1500];
    uint32_t timestamp = 0;
    uint16_t sequence = 0;
    for (auto _ : state) {
        for (size_t at = 0; at + 80 <= speech.size(); at += 80) {
            std::copy_n(speech.begin() + long(at), 80, mic.begin());
            processing.processCapture(mic);
            pending.insert(pending.end(), mic.begin(), mic.end());
            if (pending.size() >= packet) {
                const int bytes = encoder->encode({pending.data(), packet}, payload);
                pending.erase(pending.begin(), pending.begin() + long(packet));
                const size_t length =
                    writeRtp({false, uint8_t(codec.payload_type), sequence++, timestamp, 1},
                             {payload, size_t(bytes)}, wire);
                timestamp += uint32_t(packet);
                const auto scrambled = media::scrambleRtp({wire, length});
                const auto plain = media::unscrambleRtp(*scrambled);
                const auto rtp = parseRtp(*plain);
                playout.put(rtp->header.timestamp, rtp->header.payload_type, rtp->payload);
            }
            playout.pull(speaker);
            processing.onPlayed(speaker);
        }
    }
    // Seconds of CPU per second of call, as a percentage of one core.
    state.counters["core_percent"] =
        benchmark::Counter(double(state.iterations()) / 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(OneSecondOfCall)
    ->DenseRange(0, int(builtinCodecs().size()) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane::mediaengine
