// Two channels of the library talking to each other over loopback, with WAV files standing in
// for microphone and speaker.
#include <gtest/gtest.h>

#include <atomic>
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

constexpr double kToneHz = 440;
constexpr double kToneAmplitude = 8000;

// One end of a loopback call: its channel id, the local RTP port it binds, the WAV file its
// speaker output goes to, and the backend string that ties its files to it.
struct Side {
    int channel = 0;
    int port = 0;
    std::filesystem::path heard;
    std::string audio;  // the audio backend of this side
};

// The counters are atomic because they are written wherever the library calls the transform and
// are read afterwards by the test thread.
std::atomic<int> g_rtp_transforms{0};
std::atomic<int> g_rtcp_transforms{0};

// Flips every byte after the fixed header; its own inverse.
int flipPayload(void*, int, int kind, const uint8_t* in, int in_len, uint8_t* out, int* out_len) {
    // The fixed RTP header is 12 bytes, and an RTCP packet's common header plus its sender SSRC is
    // 8, so the headers still parse while everything after them is scrambled.
    const int header = kind == TS_PACKET_RTP ? 12 : 8;
    (kind == TS_PACKET_RTP ? g_rtp_transforms : g_rtcp_transforms)++;
    for (int i = 0; i < in_len; ++i) {
        out[i] = i < header ? in[i] : uint8_t(~in[i]);
    }
    *out_len = in_len;
    return 1;
}

// SetUp initialises the library and writes the two microphone files that the tests draw on.
// TearDown clears the mute and shuts the library down.
class LoopbackCallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TS_Init(), TS_OK);
        // One second of a 440 Hz tone at amplitude 8000; silence.wav is 800 samples, a tenth of a
        // second.
        writeWav("tone.wav", test::sineTone(kToneHz, kToneAmplitude, 8000, 8000));
        writeWav("silence.wav", std::vector<int16_t>(800, 0));
    }
    void TearDown() override {
        // Mute is a library-wide setting, not a per-channel one, so it is cleared before TS_Exit
        // in case it would otherwise carry over to the next test.
        TSVoice_SetMicMute(0);
        TS_Exit();
    }

    void writeWav(const std::string& name, const std::vector<int16_t>& samples) {
        // The files are 8 kHz mono, matching the 8 kHz codecs the channels use.
        auto writer = WavWriter::create(dir_.path() / name, 8000, 1, nullptr);
        ASSERT_TRUE(writer);
        writer->write(samples);
    }

    // Opens a channel that speaks the microphone file and records into its own file.
    Side open(const std::string& microphone, const std::string& codec, const std::string& name) {
        Side side;
        side.heard = dir_.path() / (name + ".wav");
        // The microphone file and the recording file are joined by a comma, for example
        // "file:<dir>/tone.wav,<dir>/b.wav".
        side.audio = "file:" + (dir_.path() / microphone).string() + "," + side.heard.string();
        EXPECT_EQ(TSVoice_CreateChannel(&side.channel), TS_OK);
        TSEncoderParams encoder{};
        encoder.flags = 257;
        encoder.rate_khz = 8;
        // strncpy stops one byte short, so the last byte of the value-initialised codec_name stays
        // zero even for a long name.
        std::strncpy(encoder.codec_name, codec.c_str(), sizeof(encoder.codec_name) - 1);
        EXPECT_EQ(TSVoice_SetEncoderParams(side.channel, &encoder), TS_OK) << codec;
        side.port = test::freeRtpPort();
        return side;
    }

    void start(const Side& side, const Side& peer, bool transform = false) {
        TSChannelConfig config{};
        config.version = 1;
        // With an RTCP report every second, a side running for 1.8 s has sent at least one by the
        // time stats are read.
        config.rtcp_interval_s = 1;
        config.local_port = side.port;
        config.remote_port = peer.port;
        std::strcpy(config.remote_address, "127.0.0.1");
        std::strcpy(config.local_address, "127.0.0.1");
        if (transform) {
            config.send_transform = flipPayload;
            config.receive_transform = flipPayload;
        }
        // The backend applies to channels started after it is chosen.
        ASSERT_EQ(TS_SetAudioBackend(side.audio.c_str()), TS_OK);
        ASSERT_EQ(TSVoice_StartChannel(side.channel, &config), TS_OK);
    }

    // The last second of what a side heard.
    std::vector<int16_t> lastSecond(const Side& side) {
        // The channel is stopped and deleted before its recording is read, so nothing more is
        // appended while the file is read.
        TSVoice_StopChannel(side.channel);
        TSVoice_DeleteChannel(side.channel);
        const auto audio = readWavFile(side.heard, nullptr);
        if (!audio || audio->samples.size() < 8000) {
            ADD_FAILURE() << "recording too short";
            return {};
        }
        // 8000 samples is the last second at 8 kHz; a shorter recording is reported as a failure
        // and gives an empty vector.
        return {audio->samples.end() - 8000, audio->samples.end()};
    }

    test::TempDir dir_;
};

std::vector<std::string> codecNames() {
    std::vector<std::string> names;
    int count = 0;
    TS_Init();
    TSVoice_GetCodecsCount(&count);
    for (int i = 0; i < count; ++i) {
        TSCodecParams params{};
        // The version stamp must be set; without it the query is refused, as the MediaLibrary test
        // below shows.
        params.version = TS_CODEC_PARAMS_VERSION;
        TSVoice_GetCodecParams(i, &params);
        names.push_back(params.name);
    }
    TS_Exit();
    return names;
}

TEST_F(LoopbackCallTest, ToneSpokenOnOneSideIsHeardOnTheOtherForEveryCodec) {
    // Each codec gets a fresh pair of channels, and the recordings "a" and "b" are overwritten on
    // each pass.
    for (const auto& codec : codecNames()) {
        Side a = open("tone.wav", codec, "a");
        Side b = open("silence.wav", codec, "b");
        start(a, b);
        start(b, a);
        // 1.8 s of 20 ms packets is about 90 packets, so the check for more than 40 leaves room
        // for start-up.
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        TSChannelStats stats{};
        ASSERT_EQ(TSVoice_GetChannelStats(b.channel, &stats), TS_OK);
        EXPECT_GT(stats.packets_received, 40u) << codec;
        EXPECT_EQ(stats.packets_lost, 0u) << codec;
        EXPECT_GE(stats.rtcp_received, 1u) << codec;
        const auto heard = lastSecond(b);
        lastSecond(a);
        const double level = test::steadyToneAmplitude(heard, kToneHz, 8000);
        EXPECT_TRUE(test::toneLevelKept(codec, level, kToneAmplitude)) << codec << ": " << level;
        // Energy at 1000 Hz must stay under 400 (a twentieth of 8000), so the tone arrives without
        // distortion.
        EXPECT_LT(test::steadyToneAmplitude(heard, 1000, 8000), kToneAmplitude / 20) << codec;
    }
}

TEST_F(LoopbackCallTest, TelephoneEventsArriveAsKeys) {
    Side a = open("silence.wav", "G.711 uLaw", "a");
    Side b = open("silence.wav", "G.711 uLaw", "b");
    start(a, b);
    start(b, a);
    for (const char key : {'1', '#', 'A'}) {
        EXPECT_EQ(TSVoice_PushDTMFEvent(a.channel, key, 120), TS_OK);
    }
    // 'X' is not one of the sixteen DTMF keys (0–9, *, #, A–D).
    EXPECT_EQ(TSVoice_PushDTMFEvent(a.channel, 'X', 120), TS_ERR_BAD_ARGUMENT);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    TSChannelStats stats{};
    ASSERT_EQ(TSVoice_GetChannelStats(b.channel, &stats), TS_OK);
    EXPECT_EQ(stats.dtmf_events_received, 3u);
    // The keys were pushed in order, so 'A' arrives last.
    EXPECT_EQ(stats.last_dtmf_key, 'A');
}

TEST_F(LoopbackCallTest, MutedMicrophoneSendsSilence) {
    ASSERT_EQ(TSVoice_SetMicMute(1), TS_OK);
    Side a = open("tone.wav", "G.711 ALaw", "a");
    Side b = open("silence.wav", "G.711 ALaw", "b");
    start(a, b);
    start(b, a);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    TSChannelStats stats{};
    ASSERT_EQ(TSVoice_GetChannelStats(b.channel, &stats), TS_OK);
    EXPECT_GT(stats.packets_received, 40u);
    // An RMS below 20 in the last second means that b heard next to nothing, even though a's
    // microphone file holds the tone.
    EXPECT_LT(test::rmsLevel(lastSecond(b)), 20);
}

TEST_F(LoopbackCallTest, TransformsSeeEveryPacketBothWays) {
    g_rtp_transforms = 0;
    g_rtcp_transforms = 0;
    Side a = open("tone.wav", "G.711 uLaw", "a");
    Side b = open("silence.wav", "G.711 uLaw", "b");
    start(a, b, true);
    start(b, a, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto heard = lastSecond(b);
    lastSecond(a);
    EXPECT_NEAR(test::steadyToneAmplitude(heard, kToneHz, 8000), kToneAmplitude,
                kToneAmplitude * 0.35);
    // About 50 packets a second each way, each seen by a sender and a receiver.
    EXPECT_GT(g_rtp_transforms.load(), 200);
    // With 1 s RTCP intervals each side sends at least one report in 1.5 s, and each report passes
    // two transforms (send and receive), so 2 × 2 = 4.
    EXPECT_GE(g_rtcp_transforms.load(), 4);
}

TEST_F(LoopbackCallTest, GainsReadBackAndScaleTheSpeaker) {
    ASSERT_EQ(TSVoice_SetSpeakerGain(25 * 256), TS_OK);
    int gain = 0;
    ASSERT_EQ(TSVoice_GetSpeakerGain(&gain), TS_OK);
    // The volume sits in the second byte: 25 × 256 = 0x1900, and (0x1900 >> 8) & 0xFF = 25.
    EXPECT_EQ((gain >> 8) & 0xFF, 25);
    Side a = open("tone.wav", "G.711 uLaw", "a");
    Side b = open("silence.wav", "G.711 uLaw", "b");
    start(a, b);
    start(b, a);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto heard = lastSecond(b);
    lastSecond(a);
    // Sets volume 50 again, the level that the check below compares against; the gain is set for
    // the library as a whole, not per channel.
    TSVoice_SetSpeakerGain(50 * 256);
    // Volume 25 plays at half the level of volume 50.
    EXPECT_NEAR(test::steadyToneAmplitude(heard, kToneHz, 8000), kToneAmplitude / 2,
                kToneAmplitude * 0.2);
}

// A plain TEST, not LoopbackCallTest, so nothing has initialised the library and the first two
// calls must fail.
TEST(MediaLibrary, CallsBeforeInitAndOnUnknownChannelsFail) {
    int channel = 0;
    EXPECT_EQ(TSVoice_CreateChannel(&channel), TS_ERR_NOT_INITIALIZED);
    EXPECT_EQ(TS_SetLogLevel(0), TS_ERR_NOT_INITIALIZED);
    ASSERT_EQ(TS_Init(), TS_OK);
    EXPECT_EQ(TS_SetLogLevel(0), TS_OK);
    // A null config gets TS_ERR_BAD_ARGUMENT even for an unknown channel, while StopChannel, which
    // takes no config, reports TS_ERR_NO_CHANNEL.
    EXPECT_EQ(TSVoice_StartChannel(999, nullptr), TS_ERR_BAD_ARGUMENT);
    EXPECT_EQ(TSVoice_StopChannel(999), TS_ERR_NO_CHANNEL);
    TSCodecParams params{};
    EXPECT_EQ(TSVoice_GetCodecParams(0, &params), TS_ERR_BAD_ARGUMENT);  // no version stamp
    ASSERT_EQ(TSVoice_CreateChannel(&channel), TS_OK);
    TSEncoderParams encoder{};
    std::strcpy(encoder.codec_name, "iLBC");
    // iLBC is not among the library's codecs, so the encoder cannot be set.
    EXPECT_EQ(TSVoice_SetEncoderParams(channel, &encoder), TS_ERR_NO_CODEC);
    TSChannelConfig config{};
    config.local_port = test::freeRtpPort();
    config.remote_port = 4000;
    std::strcpy(config.remote_address, "127.0.0.1");
    // No codec chosen yet: the start is refused and nothing runs.
    EXPECT_EQ(TSVoice_StartChannel(channel, &config), TS_ERR_NO_CODEC);
    EXPECT_EQ(TSVoice_DeleteChannel(channel), TS_OK);
    EXPECT_EQ(TS_Exit(), TS_OK);
    // A second TS_Exit without a TS_Init in between is reported as not initialised.
    EXPECT_EQ(TS_Exit(), TS_ERR_NOT_INITIALIZED);
}

}  // namespace
}  // namespace orvane::mediaengine
