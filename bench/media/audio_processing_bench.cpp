// CPU of the microphone processing (echo canceller, noise suppression, gain) over one second of
// call, with the program's default block, for who is talking. Real time per iteration / 1 s is
// the share of one core.
#include <benchmark/benchmark.h>

#include <random>

#include "mediaengine/audio_processing.h"
#include "mediaengine/voice_controls.h"

namespace orvane::mediaengine {
namespace {

std::vector<int16_t> voice(bool talking, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> level(0, 3000);
    std::vector<int16_t> samples(8000);
    for (auto& s : samples) {
        s = talking ? int16_t(std::clamp(level(random), -32000.0, 32000.0)) : 0;
    }
    return samples;
}

// range(0): the far end talks; range(1): the near end talks.
void OneSecondOfProcessing(benchmark::State& state) {
    const bool far_talks = state.range(0) != 0;
    const bool near_talks = state.range(1) != 0;
    state.SetLabel(std::string(far_talks ? "far talks" : "far silent") +
                   (near_talks ? ", near talks" : ", near silent"));
    const auto played = voice(far_talks, 1);
    const auto said = voice(near_talks, 2);
    AudioProcessing processing(VoiceControls::defaultDuplex(), 80, 8000);
    std::vector<int16_t> mic(80);
    for (auto _ : state) {
        for (size_t at = 0; at + 80 <= played.size(); at += 80) {
            for (size_t i = 0; i < 80; ++i) {
                mic[i] = int16_t(said[at + i] / 2 + played[at + i] / 4);
            }
            processing.processCapture(mic);
            processing.onPlayed({played.data() + at, 80});
        }
    }
    state.counters["core_percent"] =
        benchmark::Counter(double(state.iterations()) / 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(OneSecondOfProcessing)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane::mediaengine
