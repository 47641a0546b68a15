// Two voice engines in a call over loopback, through a relay that records what is on the wire.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "media/codec_table.h"
#include "media/rtp_voice_engine.h"
#include "media/scrambler.h"
#include "mediaengine/rtcp_packet.h"
#include "mediaengine/rtp_packet.h"
#include "mediaengine/wav_file.h"
#include "support/audio_check.h"
#include "support/free_port.h"
#include "support/temp_dir.h"

namespace orvane::media {
namespace {

// Frequency of the tone A's microphone plays; B's recording is measured at this frequency, and at
// 1200 Hz to check that little else gets through.
constexpr double kToneHz = 523;
// Peak level of the tone; checks compare against it, e.g. 1/20 of it (450) is the ceiling at 1200
// Hz, and 0.8 of it (7200) is the level expected at microphone volume 40.
constexpr double kToneAmplitude = 9000;

int bindLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Forwards RTP and RTCP between two engines and keeps a copy of what A sends.
class WireRelay final {
  public:
    // Picks two free base ports, one facing each engine, and binds each base for RTP and base+1
    // for RTCP. fds_ then holds RTP and RTCP towards B at 0 and 1, and RTP and RTCP towards A at 2
    // and 3.
    WireRelay(int a_port, int b_port) : a_port_(a_port), b_port_(b_port) {
        towards_b_ = test::freeRtpPort();
        towards_a_ = test::freeRtpPort();
        for (int i = 0; i < 2; ++i) {
            fds_[i] = bindLoopback(towards_b_ + i);
            fds_[2 + i] = bindLoopback(towards_a_ + i);
        }
        // The thread starts only after all four sockets are in fds_, since run() reads them
        // without the mutex.
        thread_ = std::thread([this] { run(); });
    }
    // Clearing running_ ends the loop within one 20 ms poll timeout. The join comes before
    // closing, so the thread never polls or sends on a closed descriptor.
    ~WireRelay() {
        running_ = false;
        thread_.join();
        for (const int fd : fds_) {
            ::close(fd);
        }
    }

    int portTowardsB() const { return towards_b_; }
    int portTowardsA() const { return towards_a_; }
    // Returns a copy taken under the lock, so a test can walk it while the relay keeps recording;
    // true picks the RTCP packets, false the RTP ones.
    std::vector<std::vector<uint8_t>> fromA(bool rtcp) {
        std::lock_guard lock(mutex_);
        return rtcp ? rtcp_from_a_ : rtp_from_a_;
    }

  private:
    // Each datagram is forwarded from the socket that received it, so the engine on the other side
    // sees the relay as the sender. Only traffic arriving on the sockets that face B is recorded,
    // because only A sends there.
    void run() {
        while (running_) {
            pollfd polls[4];
            for (int i = 0; i < 4; ++i) {
                polls[i] = {fds_[i], POLLIN, 0};
            }
            // On timeout or error the loop just goes round again, which also rechecks running_.
            if (::poll(polls, 4, 20) <= 0) {
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                if (!(polls[i].revents & POLLIN)) {
                    continue;
                }
                uint8_t buffer[2048];
                const ssize_t n = ::recv(fds_[i], buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    continue;
                }
                // Indices 0 and 1 are the sockets A was told to send to.
                const bool to_b = i < 2;
                if (to_b) {
                    std::lock_guard lock(mutex_);
                    (i == 0 ? rtp_from_a_ : rtcp_from_a_).emplace_back(buffer, buffer + n);
                }
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                // i % 2 keeps RTP on the engine's channel port and RTCP on the port above it, e.g.
                // i = 3 (RTCP from B) goes to a_port_ + 1.
                to.sin_port = htons(uint16_t((to_b ? b_port_ : a_port_) + (i % 2)));
                ::sendto(fds_[i], buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&to),
                         sizeof(to));
            }
        }
    }

    const int a_port_;
    const int b_port_;
    int towards_b_ = 0;
    int towards_a_ = 0;
    // Slots stay -1 when a bind fails.
    int fds_[4] = {-1, -1, -1, -1};
    std::atomic<bool> running_{true};
    std::thread thread_;
    // Guards both recordings, which the relay thread appends to and fromA copies.
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> rtp_from_a_;
    std::vector<std::vector<uint8_t>> rtcp_from_a_;
};

// Each test gets a fresh temp dir holding a tone file, a silence file and the log path, with the
// engine config pointing into that dir.
class VoiceEngineCallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeWav("tone.wav", test::sineTone(kToneHz, kToneAmplitude, 8000, 8000));
        // 800 samples at 8000 Hz is 100 ms of silence.
        writeWav("silence.wav", std::vector<int16_t>(800, 0));
        // The linear-codec test expects this file never to appear; the failed-start test reads its
        // exact text.
        config_.log_file = dir_.path() / "log.txt";
        config_.low_port = 30000;
        config_.high_port = 60000;
    }

    void writeWav(const std::string& name, const std::vector<int16_t>& samples) {
        // Writes mono at 8000 Hz; the ASSERT only returns from this helper, so the calling test
        // goes on.
        auto writer = mediaengine::WavWriter::create(dir_.path() / name, 8000, 1, nullptr);
        ASSERT_TRUE(writer);
        writer->write(samples);
    }

    // Reads config_ at call time, so a change to config_ only affects engines made afterwards; the
    // DTMF test relies on this to give only B the callback.
    std::unique_ptr<RTPVoiceEngine> makeEngine() {
        auto engine = std::make_unique<RTPVoiceEngine>(config_);
        EXPECT_EQ(engine->Initialize(), 0);
        engine->SetDuplexOptionB(1);
        EXPECT_EQ(engine->OpenDevices(""), 0);
        return engine;
    }

    // CreateChannel takes the port by reference and may replace it, so the port it leaves is the
    // one returned.
    int createChannel(RTPVoiceEngine& engine) {
        int port = test::freeRtpPort();
        EXPECT_EQ(engine.CreateChannel(port), 0);
        return port;
    }

    // The file backend reads the microphone file and writes what is heard to the second file. It
    // is set just before each StartMedia, so the spec in force when an engine starts decides its
    // files, and A must start before B's spec is set.
    void startMedia(RTPVoiceEngine& engine, const std::string& microphone, const std::string& heard,
                    int remote_port, const std::string& codec) {
        const std::string backend_spec =
            "file:" + (dir_.path() / microphone).string() + "," + (dir_.path() / heard).string();
        ASSERT_EQ(TS_SetAudioBackend(backend_spec.c_str()), TS_OK);
        EXPECT_EQ(engine.StartMedia("127.0.0.1", remote_port, codec), 0);
    }

    // At 8000 Hz the last 8000 samples are the final second, which leaves out the start of the
    // call. A shorter recording fails the test and yields an empty vector.
    std::vector<int16_t> lastSecond(const std::string& heard) {
        const auto audio = mediaengine::readWavFile(dir_.path() / heard, nullptr);
        if (!audio || audio->samples.size() < 8000) {
            ADD_FAILURE() << "recording too short";
            return {};
        }
        return {audio->samples.end() - 8000, audio->samples.end()};
    }

    test::TempDir dir_;
    VoiceEngineConfig config_;
};

// Runs a fresh pair of engines per codec-table entry, relayed so A's packets can be inspected. B
// must hear A's tone at a level the codec keeps, with little energy at 1200 Hz.
TEST_F(VoiceEngineCallTest, ToneCrossesScrambledForEveryCodec) {
    for (const auto& codec : codecTable()) {
        auto a = makeEngine();
        auto b = makeEngine();
        const int a_port = createChannel(*a);
        const int b_port = createChannel(*b);
        // Built after both channels exist, because it needs their ports; each engine is then
        // pointed at the relay rather than at its peer.
        WireRelay relay(a_port, b_port);
        startMedia(*a, "tone.wav", "a.wav", relay.portTowardsB(), codec.library_name);
        startMedia(*b, "silence.wav", "b.wav", relay.portTowardsA(), codec.library_name);
        // 1.8 s leaves more than the one second lastSecond takes, after the call starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        a->StopMedia();
        b->StopMedia();

        const auto heard = lastSecond("b.wav");
        const double level = test::steadyToneAmplitude(heard, kToneHz, 8000);
        EXPECT_TRUE(test::toneLevelKept(codec.library_name, level, kToneAmplitude))
            << codec.library_name << ": " << level;
        EXPECT_LT(test::steadyToneAmplitude(heard, 1200, 8000), kToneAmplitude / 20)
            << codec.library_name;

        // On the wire every packet is scrambled: its payload shares next to nothing with the
        // plain one, and unscrambled it is the codec's RTP.
        const auto packets = relay.fromA(false);
        ASSERT_GT(packets.size(), 20u) << codec.library_name;
        for (const auto& wire : packets) {
            const auto plain = unscrambleRtp(wire);
            ASSERT_TRUE(plain && !plain->empty());
            const auto rtp = mediaengine::parseRtp(*plain);
            ASSERT_TRUE(rtp);
            EXPECT_EQ(rtp->header.payload_type, codec.payload);
            size_t same = 0;
            // Starting at 12 skips the fixed RTP header, so only payload bytes are compared.
            for (size_t i = 12; i < wire.size(); ++i) {
                same += wire[i] == (*plain)[i];
            }
            // Allows about one byte in eight to match by chance. For a 160-byte packet, 148 / 8 +
            // 2 = 20, so fewer than 20 payload bytes may match.
            EXPECT_LT(same, (wire.size() - 12) / 8 + 2) << codec.library_name;
        }
        const auto reports = relay.fromA(true);
        for (const auto& wire : reports) {
            if (wire.size() <= 12) {
                // Too short to scramble (a lone BYE) and sent as it is.
                EXPECT_TRUE(mediaengine::parseRtcp(wire));
                continue;
            }
            // A scrambled report is 8 bytes plus whole 16-byte blocks, e.g. 40 = 8 + 2 × 16.
            EXPECT_EQ((wire.size() - 8) % 16, 0u);
            const auto plain = unscrambleRtcp(wire);
            ASSERT_TRUE(plain && !plain->empty());
            EXPECT_TRUE(mediaengine::parseRtcp(*plain));
        }
        EXPECT_GE(reports.size(), 1u);  // at least the closing BYE
    }
}

// No relay here: each engine sends straight to the other's channel port. B must hear the tone
// within 20%, between 7200 and 10800.
TEST_F(VoiceEngineCallTest, TheProgramsOwnLinearCodecsCarryTheTone) {
    for (const char* codec : {"L16-NB", "L16-WB"}) {
        auto a = makeEngine();
        auto b = makeEngine();
        const int a_port = createChannel(*a);
        const int b_port = createChannel(*b);
        startMedia(*a, "tone.wav", "a.wav", b_port, codec);
        startMedia(*b, "silence.wav", "b.wav", a_port, codec);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        a->StopMedia();
        b->StopMedia();
        EXPECT_NEAR(test::steadyToneAmplitude(lastSecond("b.wav"), kToneHz, 8000), kToneAmplitude,
                    kToneAmplitude * 0.2)
            << codec;
    }
    // No start failed, so nothing was logged.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "log.txt"));
}

TEST_F(VoiceEngineCallTest, DtmfKeysTravelAsTelephoneEventsAndEachWakesTheReceiver) {
    auto a = makeEngine();
    std::atomic<int> wake_ups{0};
    // Set after A is made, so only B counts received events.
    config_.on_received_dtmf = [&wake_ups] { ++wake_ups; };
    auto b = makeEngine();
    const int a_port = createChannel(*a);
    const int b_port = createChannel(*b);
    WireRelay relay(a_port, b_port);
    startMedia(*a, "silence.wav", "a.wav", relay.portTowardsB(), "G.729");
    startMedia(*b, "silence.wav", "b.wav", relay.portTowardsA(), "G.729");
    // Key 17 is refused with -1; the last key sent, 11, is what B reports as '#'.
    for (const int key : {5, 10, 11}) {
        EXPECT_EQ(a->Dtmf(key), 0);
    }
    EXPECT_EQ(a->Dtmf(17), -1);
    // Gives all three events time to arrive before B's counters are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    TSChannelStats stats{};
    ASSERT_EQ(TSVoice_GetChannelStats(b->libraryChannel(), &stats), TS_OK);
    EXPECT_EQ(stats.dtmf_events_received, 3u);
    EXPECT_EQ(stats.last_dtmf_key, '#');
    // Once per event, not once per packet: each key goes out in several.
    EXPECT_EQ(wake_ups, 3);
    a->StopMedia();
    b->StopMedia();

    std::vector<int> events;
    for (const auto& wire : relay.fromA(false)) {
        const auto plain = unscrambleRtp(wire);
        ASSERT_TRUE(plain);
        const auto rtp = mediaengine::parseRtp(*plain);
        if (rtp && rtp->header.payload_type == kTelephoneEventPayload) {
            const auto event = mediaengine::parseTelephoneEvent(rtp->payload);
            ASSERT_TRUE(event);
            // Consecutive packets of one key are folded into one entry, so the list holds each key
            // once, in order.
            if (events.empty() || events.back() != event->event) {
                events.push_back(event->event);
            }
            if (event->end) {
                // 120 × 8 = 960 timestamp units, i.e. 120 ms at 8 samples per millisecond.
                EXPECT_EQ(event->duration, 120 * 8);
            }
        }
    }
    EXPECT_EQ(events, (std::vector<int>{5, 10, 11}));
}

TEST_F(VoiceEngineCallTest, MicrophoneAtZeroSilencesTheCallUntilTurnedUp) {
    auto a = makeEngine();
    auto b = makeEngine();
    // Volume 0 is accepted (returns 1) and mutes A rather than sending at zero gain.
    EXPECT_EQ(a->SetMicVolume(0), 1);
    EXPECT_TRUE(a->muted());
    const int a_port = createChannel(*a);
    const int b_port = createChannel(*b);
    startMedia(*a, "tone.wav", "a.wav", b_port, "G.711 uLaw");
    startMedia(*b, "silence.wav", "b.wav", a_port, "G.711 uLaw");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // An RMS under 20 after 1.2 s means nothing of the tone reached B's last second.
    EXPECT_LT(test::rmsLevel(lastSecond("b.wav")), 20);

    EXPECT_EQ(a->SetMicVolume(40), 1);
    EXPECT_FALSE(a->muted());
    EXPECT_EQ(a->GetMicVolume(), 40);
    // The second wait makes B's last second fall after the volume change.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // Volume 40 sends at 40/50 of the level.
    EXPECT_NEAR(test::steadyToneAmplitude(lastSecond("b.wav"), kToneHz, 8000), kToneAmplitude * 0.8,
                kToneAmplitude * 0.25);
    a->SetMicVolume(50);
}

// GSM is passed to a null-backend engine. StartMedia still returns 0; the failure only shows in
// the log line, which carries the library channel number, and StopMedia still succeeds.
TEST_F(VoiceEngineCallTest, FailedStartWritesTheLogAndTheCallGoesOn) {
    auto a = makeEngine();
    createChannel(*a);
    ASSERT_EQ(TS_SetAudioBackend("null"), TS_OK);
    // A codec the library does not have: the encoder stays unset and the start fails.
    EXPECT_EQ(a->StartMedia("127.0.0.1", 4000, "GSM"), 0);
    EXPECT_EQ(test::readFile(dir_.path() / "log.txt"), "StartSend call failed\nChanel Number -> " +
                                                           std::to_string(a->libraryChannel()) +
                                                           " , Error nmber ->0\n");
    EXPECT_EQ(a->StopMedia(), 0);
}

// Without Initialize, every channel or device call returns -1, except SetMute, which returns 0.
TEST(RTPVoiceEngine, ChannelsNeedAnInitialisedEngine) {
    RTPVoiceEngine engine;
    int port = 0;
    EXPECT_EQ(engine.CreateChannel(port), -1);
    EXPECT_EQ(engine.OpenDevices(""), -1);
    EXPECT_EQ(engine.SetMute(0, 1), 0);  // no channel: nothing to mute
    EXPECT_EQ(engine.DeleteChannel(0), -1);
    EXPECT_EQ(engine.StartMedia("127.0.0.1", 4000, "G.729"), -1);
}

// A device name the pulse backend does not know makes OpenDevices fail and leaves the engine
// uninitialised. Creating a channel on the library afterwards returning TS_ERR_NOT_INITIALIZED
// shows the library was closed too.
TEST(RTPVoiceEngine, UnknownSoundDeviceFailsTheEngineAndStillClosesTheLibrary) {
    ASSERT_EQ(TS_SetAudioBackend("pulse"), TS_OK);
    {
        RTPVoiceEngine engine;
        ASSERT_EQ(engine.Initialize(), 0);
        EXPECT_EQ(engine.OpenDevices("No Such Speaker"), -1);
        EXPECT_FALSE(engine.initialized());
        int port = 0;
        EXPECT_EQ(engine.CreateChannel(port), -1);
    }
    int channel = 0;
    EXPECT_EQ(TSVoice_CreateChannel(&channel), TS_ERR_NOT_INITIALIZED);
    // Puts the backend back to "null" for the tests that follow.
    TS_SetAudioBackend("null");
}

TEST(RTPVoiceEngine, PortRulesOfTheSipEngine) {
    RTPVoiceEngine engine;
    EXPECT_EQ(engine.firstPort(), 30000);
    EXPECT_EQ(engine.highPort(), 60000);
    engine.SetPortRange(40001, 40100);
    // With range 40001–40100 the first channel port is 40003, two above the low port.
    EXPECT_EQ(engine.firstPort(), 40003);
    EXPECT_EQ(engine.lowPort(), 40001);
    ASSERT_EQ(engine.Initialize(), 0);
    ASSERT_EQ(TS_SetAudioBackend("null"), TS_OK);
    struct Row {
        int requested;
        int used;
    };
    // Below 2 or not below the high port: the first channel port, made even.
    for (const Row row : {Row{0, 40004}, Row{1, 40004}, Row{40100, 40004}, Row{40050, 40050}}) {
        int port = row.requested;
        EXPECT_EQ(engine.CreateChannel(port), 0);
        EXPECT_EQ(port, row.used);
        engine.StopMedia();
    }
    engine.SetPorts(5070, 31000, 0);
    // A high port of 0 reads back as -1.
    EXPECT_EQ(engine.highPort(), -1);
    engine.SetPorts(5070, 31000, 32000);
    // A high port of 32000 sets the low port to 32000 as well.
    EXPECT_EQ(engine.lowPort(), 32000);
    EXPECT_EQ(engine.highPort(), 32000);
}

TEST(RTPVoiceEngine, VolumeDuplexAndReservedSlots) {
    RTPVoiceEngine engine;
    ASSERT_EQ(engine.Initialize(), 0);
    AbstractVoiceEngine& slots = engine;
    EXPECT_EQ(slots.Reserved6(), 1);
    EXPECT_EQ(slots.Reserved7(), 1);
    EXPECT_EQ(slots.Reserved14(), 1);
    EXPECT_EQ(slots.Reserved17(), 1);
    EXPECT_EQ(slots.Reserved19(), 1);
    EXPECT_EQ(slots.SetSpeakerVolume(70), 1);
    EXPECT_EQ(slots.GetSpeakerVolume(), 70);
    slots.SetSpeakerVolume(50);

    struct Row {
        int mode;
        uint8_t first;
        uint8_t byte16;
    };
    // Each mode is checked through the raw bytes of the library's duplex block at offsets 0 and
    // 16; mode 2 sets both bytes, mode 1 only the first.
    for (const Row row : {Row{0, 0, 0}, Row{1, 1, 0}, Row{2, 1, 1}}) {
        EXPECT_EQ(slots.SetDuplexMode(row.mode), 0);
        TSRealDuplexParams params{};
        TSVoice_GetRealDuplexParams(&params);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&params);
        EXPECT_EQ(bytes[0], row.first);
        EXPECT_EQ(bytes[16], row.byte16);
    }
    slots.SetDuplexOptionA(1);
    slots.SetDuplexOptionB(0);
    TSRealDuplexParams params{};
    TSVoice_GetRealDuplexParams(&params);
    // Option A lands at byte 19 and option B at byte 20.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&params)[19], 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&params)[20], 0);
}

TEST(RTPVoiceEngine, OfferAndAnswerPayloadListsFollowTheConfig) {
    VoiceEngineConfig config;
    config.codec_index = 1;
    RTPVoiceEngine engine(config);
    // With codec index 1 the offer lists payload 18 first, then 4, 0 and 8; the answer lists only
    // 18.
    EXPECT_EQ(engine.SdpPayloadList(false), "18 4 0 8");
    EXPECT_EQ(engine.SdpPayloadList(true), "18");
    config.only_selected_codec = true;
    EXPECT_EQ(RTPVoiceEngine(config).SdpPayloadList(false), "18");
    // A payload lookup records the call's payload, which a re-INVITE answer uses.
    EXPECT_STREQ(engine.LookupPayload(8), "G.711 ALaw");
    // An unknown payload returns nullptr and leaves the recorded payload at 8.
    EXPECT_EQ(engine.LookupPayload(3), nullptr);
    EXPECT_EQ(engine.currentPayload(), 8);
    // Payload 8 maps to codec index 3 for the re-INVITE answer.
    EXPECT_EQ(codecIndexForReinvite(engine.currentPayload()), 3);
}

}  // namespace
}  // namespace orvane::media
