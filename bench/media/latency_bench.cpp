// Delay the engine adds from microphone to speaker, measured with the file backend: a tone
// burst is spoken one second into one channel's microphone file and found in the other
// channel's recording. Both files run on the real clock from the moment their channel starts,
// so the burst's position in each converts to a time.
#include <benchmark/benchmark.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "mediaengine/builtin_codecs.h"
#include "mediaengine/mediaengine.h"
#include "mediaengine/rtp_packet.h"
#include "mediaengine/udp_socket.h"
#include "mediaengine/wav_file.h"
#include "support/audio_check.h"
#include "support/free_port.h"
#include "support/temp_dir.h"

namespace orvane::mediaengine {
namespace {

using Clock = std::chrono::steady_clock;
// Sample index of the burst in the microphone file; at 8000 samples per second that is one second
// in, and each sample lasts 125 µs, which is why positions are multiplied by 125 below.
constexpr size_t kBurstAt = 8000;

struct Side {
    int channel = 0;
    int port = 0;
    Clock::time_point started;
};

// TS_SetAudioBackend takes no channel argument, so it is called right before each channel is
// created.
Side startSide(const std::string& audio, const std::string& codec, int port, int remote_port) {
    Side side;
    side.port = port;
    TS_SetAudioBackend(audio.c_str());
    TSVoice_CreateChannel(&side.channel);
    TSEncoderParams encoder{};
    // encoder is zero-initialised and strncpy copies at most one byte fewer than the array, so the
    // name stays terminated even when it is cut.
    std::strncpy(encoder.codec_name, codec.c_str(), sizeof(encoder.codec_name) - 1);
    TSVoice_SetEncoderParams(side.channel, &encoder);
    TSChannelConfig config{};
    config.local_port = port;
    config.remote_port = remote_port;
    std::strcpy(config.remote_address, "127.0.0.1");
    // Taken just before the channel starts, because the file backend plays and records from that
    // moment; sample positions are converted to times from here.
    side.started = Clock::now();
    TSVoice_StartChannel(side.channel, &config);
    return side;
}

// Forwards A's packets to B and notes when the first one carrying the burst passed.
class TimingRelay final {
  public:
    // Sits between A and B so that A's packets can be timed as they cross the wire; B still sends
    // straight back to A.
    TimingRelay(int listen_port, int forward_port, const CodecSpec& codec)
        : socket_("127.0.0.1", listen_port), decoder_(codec.makeDecoder()) {
        forward_ = *resolveIpv4("127.0.0.1", forward_port);
        thread_ = std::thread([this] { run(); });
    }
    ~TimingRelay() {
        running_ = false;
        thread_.join();
    }
    std::optional<Clock::time_point> burstSeen() const { return burst_seen_; }

  private:
    void run() {
        uint8_t buffer[1500];
        std::vector<int16_t> audio(2000);
        while (running_) {
            pollfd poll_fd{socket_.fd(), POLLIN, 0};
            // The 20 ms timeout lets the loop see running_ turn false even when no packet arrives.
            if (::poll(&poll_fd, 1, 20) <= 0) {
                continue;
            }
            const int n = socket_.receive(buffer, nullptr);
            if (n <= 0) {
                continue;
            }
            // Taken before forwarding and decoding, so neither adds to the measured wire time.
            const auto now = Clock::now();
            socket_.sendTo({buffer, size_t(n)}, forward_);
            const auto rtp = parseRtp({buffer, size_t(n)});
            // Every packet is forwarded, but decoding stops once the burst has been seen, so only
            // the first loud packet sets the time.
            if (burst_seen_ || !rtp) {
                continue;
            }
            const int samples = decoder_->decode(rtp->payload, audio);
            for (int i = 0; i < samples; ++i) {
                // Same threshold as firstLoud; the burst's amplitude is 12000 and the microphone
                // file is otherwise silent.
                if (std::abs(int(audio[size_t(i)])) > 2000) {
                    burst_seen_ = now;
                    break;
                }
            }
        }
    }

    UdpSocket socket_;
    sockaddr_in forward_{};
    std::unique_ptr<AudioDecoder> decoder_;
    std::atomic<bool> running_{true};
    std::optional<Clock::time_point> burst_seen_;  // written by the relay thread, read after join
    std::thread thread_;
};

// Returns samples.size() when nothing exceeds the threshold, which then counts as a time at the
// end of the recording.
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
    // B's microphone file is 80 zero samples, so nothing B sends can be loud.
    WavWriter::create(dir.path() / "quiet.wav", 8000, 1, nullptr)->write(std::vector<int16_t>(80));
    TS_Init();
    const auto codecs = builtinCodecs();
    const auto chosen_codec = std::find_if(codecs.begin(), codecs.end(),
                                           [&](const CodecSpec& c) { return c.name == codec; });
    double total_ms = 0;
    double to_wire_ms = 0;
    for (auto _ : state) {
        const int a_port = test::freeRtpPort();
        const int b_port = test::freeRtpPort();
        const int relay_port = test::freeRtpPort();
        const auto heard = dir.path() / "heard.wav";
        std::optional<Clock::time_point> on_wire;
        // B starts first so its recording is already running when A speaks; A sends to the relay
        // port, which forwards to B.
        Side b = startSide("file:" + (dir.path() / "quiet.wav").string() + "," + heard.string(),
                           codec, b_port, a_port);
        {
            TimingRelay relay(relay_port, b_port, *chosen_codec);
            Side a =
                startSide("file:" + (dir.path() / "mic.wav").string(), codec, a_port, relay_port);
            // The microphone file holds two seconds and the burst ends at 1.1 s, so 1.6 s leaves
            // time for the burst to reach B's recording before both channels are deleted.
            std::this_thread::sleep_for(std::chrono::milliseconds(1600));
            TSVoice_DeleteChannel(a.channel);
            TSVoice_DeleteChannel(b.channel);
            on_wire = relay.burstSeen();
            const auto spoken = a.started + std::chrono::microseconds(kBurstAt * 125);
            if (on_wire) {
                to_wire_ms += std::chrono::duration<double, std::milli>(*on_wire - spoken).count();
            }
            const auto recording = readWavFile(heard, nullptr);
            const size_t found = firstLoud(recording->samples, 0);
            // Sample 9000 in B's recording maps to b.started + 1.125 s; subtracting spoken, which
            // is measured from a.started, accounts for B having started earlier.
            const auto heard_at = b.started + std::chrono::microseconds(found * 125);
            total_ms += std::chrono::duration<double, std::milli>(heard_at - spoken).count();
        }
    }
    TS_Exit();
    // runs is the iteration count, 3 as set below, so each counter is an average per call.
    const double runs = double(state.iterations());
    // The burst starts a packet: it leaves once the whole packet is captured.
    state.counters["capture_to_wire_ms"] = to_wire_ms / runs;
    state.counters["wire_to_speaker_ms"] = (total_ms - to_wire_ms) / runs;
    state.counters["one_way_ms"] = total_ms / runs;
    state.counters["beyond_packet_ms"] = total_ms / runs - 20;
}

BENCHMARK(MicrophoneToSpeaker)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orvane::mediaengine
