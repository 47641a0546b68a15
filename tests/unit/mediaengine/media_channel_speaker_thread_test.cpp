// A channel on a speaker that asks for its frames on a thread of its own, where the microphone's
// frames are handed over as they come: the call's audio and its network input run on that
// thread, and when the devices stop doing their part the channel's own threads take the call
// over.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "mediaengine/builtin_codecs.h"
#include "mediaengine/media_channel.h"
#include "mediaengine/rtp_packet.h"
#include "mediaengine/udp_socket.h"
#include "support/audio_check.h"
#include "support/free_port.h"

namespace orvane::mediaengine {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 8000;
constexpr size_t kFrame = kAudioFrameSamples;

// What the devices did, kept by the test: the devices go away with the channel.
struct DeviceLog {
    std::atomic<int> reads{0};
    std::atomic<int> pull_stops{0};
    std::mutex mutex;  // guards the fields below
    std::vector<int16_t> pulled;
    std::vector<int16_t> written;
    std::set<std::thread::id> pulling_threads;
    std::thread::id device_thread;
};

// A microphone speaking a tone, read at the device pace or handed over by the speaker's thread;
// it can run dry after some frames, as a vanished device does.
class ToneMicrophone final : public AudioCapture {
  public:
    ToneMicrophone(DeviceLog& log, size_t available)
        : log_(log), tone_(test::sineTone(1000, 8000, kRate, kRate)), available_(available) {}

    bool read(std::span<int16_t> frame) override {
        std::this_thread::sleep_for(10ms);
        fill(frame);
        ++log_.reads;
        return true;
    }
    // The next frame captured, if the device still gives any.
    bool take(std::span<int16_t> frame) {
        if (taken_ >= available_) {
            return false;
        }
        ++taken_;
        fill(frame);
        return true;
    }

  private:
    void fill(std::span<int16_t> frame) {
        for (auto& sample : frame) {
            sample = tone_[at_++ % tone_.size()];
        }
    }

    DeviceLog& log_;
    const std::vector<int16_t> tone_;
    const size_t available_;
    size_t taken_ = 0;
    size_t at_ = 0;
};

// A speaker on a thread of its own that hands over a microphone frame every 10 ms and asks for
// five frames every 50 ms, or is written by the audio thread; it can stop asking after some
// frames, as a vanished device does.
class AskingSpeaker final : public AudioPlayback {
  public:
    AskingSpeaker(DeviceLog& log, ToneMicrophone& partner, size_t pulls)
        : log_(log), partner_(partner), pulls_(pulls) {}
    ~AskingSpeaker() override { stopPulling(); }

    bool write(std::span<const int16_t> frame) override {
        std::lock_guard lock(log_.mutex);
        log_.written.insert(log_.written.end(), frame.begin(), frame.end());
        return true;
    }
    bool startPulling(AudioCapture& capture, Deliver deliver, Fill fill) override {
        if (&capture != &partner_) {
            return false;
        }
        thread_ = std::jthread(
            [this, deliver = std::move(deliver), fill = std::move(fill)](std::stop_token stop) {
                {
                    std::lock_guard lock(log_.mutex);
                    log_.device_thread = std::this_thread::get_id();
                }
                constexpr size_t kAsked = 5;
                std::vector<int16_t> mic(kFrame);
                std::vector<int16_t> frames(kAsked * kFrame);
                for (size_t n = 0; !stop.stop_requested(); ++n) {
                    std::this_thread::sleep_for(10ms);
                    if (partner_.take(mic)) {
                        deliver(mic);
                    }
                    if (n % kAsked != 0 || n >= pulls_) {
                        continue;
                    }
                    fill(frames);
                    std::lock_guard lock(log_.mutex);
                    log_.pulled.insert(log_.pulled.end(), frames.begin(), frames.end());
                    log_.pulling_threads.insert(std::this_thread::get_id());
                }
            });
        return true;
    }
    void stopPulling() override {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
            ++log_.pull_stops;
        }
    }

  private:
    DeviceLog& log_;
    ToneMicrophone& partner_;
    const size_t pulls_;
    std::jthread thread_;
};

// The far end: sends a 440 Hz tone as PCMU every 20 ms and counts what the channel sends.
class FarEnd {
  public:
    FarEnd() : port_(test::freeRtpPort()), socket_("127.0.0.1", port_) {}

    int port() const { return port_; }

    // Runs for the given time; returns the RTP packets received.
    int talk(std::chrono::milliseconds duration, int channel_port) {
        const auto to = resolveIpv4("127.0.0.1", channel_port);
        auto encoder = pcmuCodec().makeEncoder();
        const auto tone = test::sineTone(440, 8000, kRate, kRate);
        int received = 0;
        const auto end = std::chrono::steady_clock::now() + duration;
        for (uint16_t sequence = 0; std::chrono::steady_clock::now() < end; ++sequence) {
            uint8_t payload[160];
            const uint32_t timestamp = 160u * sequence;
            encoder->encode({tone.data() + timestamp % kRate, 160}, payload);
            uint8_t packet[200];
            const size_t length = writeRtp({false, 0, sequence, timestamp, 77}, payload, packet);
            socket_.sendTo({packet, length}, *to);
            pollfd fd{socket_.fd(), POLLIN, 0};
            ::poll(&fd, 1, 20);
            uint8_t buffer[2048];
            for (int n; (n = socket_.receive(buffer, nullptr)) >= 0;) {
                received += parseRtp({buffer, size_t(n)}).has_value() ? 1 : 0;
            }
        }
        return received;
    }

  private:
    const int port_;
    UdpSocket socket_;
};

class ChannelOnDeviceThreadTest : public ::testing::Test {
  protected:
    void start(size_t available = SIZE_MAX, size_t pulls = SIZE_MAX) {
        auto microphone = std::make_unique<ToneMicrophone>(log_, available);
        auto speaker = std::make_unique<AskingSpeaker>(log_, *microphone, pulls);
        TSEncoderParams encoder{};
        std::strncpy(encoder.codec_name, pcmuCodec().name.c_str(), sizeof(encoder.codec_name) - 1);
        ASSERT_EQ(channel_.setEncoder(encoder, builtinCodecs()), TS_OK);
        TSChannelConfig config{};
        config.local_port = port_;
        config.remote_port = far_.port();
        std::strcpy(config.local_address, "127.0.0.1");
        std::strcpy(config.remote_address, "127.0.0.1");
        config.no_rtcp = 1;
        ASSERT_EQ(
            channel_.start(config, builtinCodecs(), std::move(microphone), std::move(speaker)),
            TS_OK);
    }

    // The last samples the speaker got, by either way.
    std::vector<int16_t> lastHeard(const std::vector<int16_t>& heard, size_t samples) {
        return {heard.end() - std::ptrdiff_t(std::min(samples, heard.size())), heard.end()};
    }

    DeviceLog log_;  // outlives the channel and its devices
    VoiceControls controls_;
    MediaChannel channel_{1, controls_};
    const int port_ = test::freeRtpPort();
    FarEnd far_;
};

TEST_F(ChannelOnDeviceThreadTest, AudioAndNetworkRunOnTheSpeakersThread) {
    ASSERT_NO_FATAL_FAILURE(start());
    const int received = far_.talk(1500ms, port_);
    // About 75 packets of 20 ms went out, all made from frames taken on the speaker's thread.
    EXPECT_GT(received, 50);
    EXPECT_EQ(log_.reads, 0);
    EXPECT_GT(channel_.stats().packets_received, 50u);
    {
        std::lock_guard lock(log_.mutex);
        EXPECT_TRUE(log_.written.empty());
        ASSERT_EQ(log_.pulling_threads.size(), 1u);
        EXPECT_EQ(*log_.pulling_threads.begin(), log_.device_thread);
        EXPECT_NEAR(test::steadyToneAmplitude(lastHeard(log_.pulled, kRate / 2), 440, kRate), 8000,
                    1500);
    }
    EXPECT_EQ(log_.pull_stops, 0);
    channel_.stop();
    EXPECT_EQ(log_.pull_stops, 1);
}

TEST_F(ChannelOnDeviceThreadTest, SpeakerThatStopsAskingHandsTheCallToTheAudioThread) {
    // Three seconds of asking, then nothing more: half a second later the audio thread goes on.
    ASSERT_NO_FATAL_FAILURE(start(SIZE_MAX, 300));
    const int received = far_.talk(5000ms, port_);
    EXPECT_GT(received, 190);  // of about 250: hardly a break in what the far end gets
    EXPECT_EQ(log_.pull_stops, 1);
    EXPECT_GT(log_.reads, 60);
    std::lock_guard lock(log_.mutex);
    EXPECT_EQ(log_.pulled.size(), 300 * kFrame);
    ASSERT_GT(log_.written.size(), size_t(kRate / 2));
    EXPECT_NEAR(test::steadyToneAmplitude(lastHeard(log_.written, kRate / 4), 440, kRate), 8000,
                1500);
}

TEST_F(ChannelOnDeviceThreadTest, MicrophoneThatRunsDryIsReadInstead) {
    ASSERT_NO_FATAL_FAILURE(start(20));
    // A microphone with nothing for three seconds counts as gone; then the devices are used
    // from the audio thread.
    const int received = far_.talk(4500ms, port_);
    EXPECT_EQ(log_.pull_stops, 1);
    EXPECT_GT(log_.reads, 50);
    EXPECT_GT(received, 30);
}

}  // namespace
}  // namespace orvane::mediaengine
