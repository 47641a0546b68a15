// Delay the engine adds from microphone to speaker, measured with the file backend: a tone
// burst is spoken one second into one channel's microphone file and found in the other
// channel's recording. Both files run on the real clock from the moment their channel starts,
// so the burst's position in each converts to a time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "mediaengine/mediaengine.h"
#include "mediaengine/wav_file.h"
#include "support/audio_check.h"
#include "support/free_port.h"
#include "support/temp_dir.h"

namespace orvane::mediaengine {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kBurstAt = 8000;

struct Side {
    int channel = 0;
    int port = 0;
    Clock::time_point started;
};

Side startSide(const std::string& audio, const std::string& codec, int port, int remote_port) {
    Side side;
    side.port = port;
    TS_SetAudioBackend(audio.c_str());
    TSVoice_CreateChannel(&side.channel);
    TSEncoderParams encoder{};
    std::strncpy(encoder.codec_name, codec.c_str(), sizeof(encoder.codec_name) - 1);
    TSVoice_SetEncoderParams(side.channel, &encoder);
    TSChannelConfig config{};
    config.local_port = port;
    config.remote_port = remote_port;
    std::strcpy(config.remote_address, "127.0.0.1");
    side.started = Clock::now();
    TSVoice_StartChannel(side.channel, &config);
    return side;
}

size_t firstLoud(const std::vector<int16_t>& samples, size_t from) {
    for (size_t i = from; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) > 2000) {
            return i;
        }
    }
    return samples.size();
}

void MicrophoneToSpeaker(benchmark::State& state) {
    const std::string codec = state.range(0) == 0 ? "G.711 uLaw" : "G.729";
    state.SetLabel(codec);
    test::TempDir dir;
    std::vector<int16_t> mic(16000, 0);
    const auto burst = test::sineTone(1000, 12000, 8000, 800);
    std::copy(burst.begin(), burst.end(), mic.begin() + kBurstAt);
    WavWriter::create(dir.path() / "mic.wav", 8000, 1, nullptr)->write(mic);
    WavWriter::create(dir.path() / "quiet.wav", 8000, 1, nullptr)->write(std::vector<int16_t>(80));
    TS_Init();
    double total_ms = 0;
    for (auto _ : state) {
        const int a_port = test::freeRtpPort();
        const int b_port = test::freeRtpPort();
        const auto heard = dir.path() / "heard.wav";
        Side b = startSide("file:" + (dir.path() / "quiet.wav").string() + "," + heard.string(),
                           codec, b_port, a_port);
        Side a = startSide("file:" + (dir.path() / "mic.wav").string(), codec, a_port, b_port);
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        TSVoice_DeleteChannel(a.channel);
        TSVoice_DeleteChannel(b.channel);
        const auto recording = readWavFile(heard, nullptr);
        const size_t found = firstLoud(recording->samples, 0);
        const double spoken_s =
            std::chrono::duration<double>(a.started - b.started).count() + kBurstAt / 8000.0;
        const double heard_s = double(found) / 8000.0;
        total_ms += (heard_s - spoken_s) * 1000;
    }
    TS_Exit();
    state.counters["one_way_ms"] = total_ms / double(state.iterations());
    state.counters["beyond_packet_ms"] = total_ms / double(state.iterations()) - 20;
}

BENCHMARK(MicrophoneToSpeaker)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orvane::mediaengine
