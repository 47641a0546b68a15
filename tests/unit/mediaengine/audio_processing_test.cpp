#include "mediaengine/audio_processing.h"

#include <gtest/gtest.h>

#include <random>

#include "mediaengine/voice_controls.h"
#include "support/audio_check.h"

namespace orvane::mediaengine {
namespace {

// Noise-like speech stand-in for the far end: seconds of talk, or of silence when quiet. The
// same seed gives the same talk, whichever test runs first.
std::vector<int16_t> farEnd(double seconds, bool quiet = false, unsigned seed = 3) {
    std::mt19937 random(seed);
    std::normal_distribution<double> voice(0, 3000);
    std::vector<int16_t> samples(size_t(8000 * seconds));
    for (auto& s : samples) {
        s = quiet ? 0 : int16_t(std::clamp(voice(random), -32000.0, 32000.0));
    }
    return samples;
}

// How the two sides take turns: frames arrive in bursts, the speaker's taken ahead of the
// microphone's, as a sound server with a deeper playback buffer hands them over.
struct Turns {
    size_t speaker_burst = 1;
    size_t microphone_burst = 1;
};

// The microphone picks up what the speaker plays 30 ms later at half level, as a laptop does.
// Returns the level of what would be sent during the last second, relative to the echo that
// came in.
double echoLeftInTheLastSecond(const TSRealDuplexParams& params, const std::vector<int16_t>& played,
                               Turns turns = {}) {
    AudioProcessing processing(params, 80, 8000);
    constexpr size_t kDelay = 240;
    const size_t frames = played.size() / 80;
    std::vector<int16_t> sent;
    std::vector<int16_t> echo;
    size_t captured = 0;
    for (size_t tick = 0; tick < frames; ++tick) {
        if ((tick + 1) % turns.microphone_burst == 0) {
            for (; captured <= tick; ++captured) {
                std::vector<int16_t> mic(80);
                for (size_t i = 0; i < 80; ++i) {
                    const size_t t = captured * 80 + i;
                    mic[i] = t >= kDelay ? int16_t(played[t - kDelay] / 2) : 0;
                }
                echo.insert(echo.end(), mic.begin(), mic.end());
                processing.processCapture(mic);
                sent.insert(sent.end(), mic.begin(), mic.end());
            }
        }
        if (tick % turns.speaker_burst == 0) {
            for (size_t f = tick; f < std::min(frames, tick + turns.speaker_burst); ++f) {
                processing.onPlayed({played.data() + f * 80, 80});
            }
        }
    }
    const std::span<const int16_t> last_sent(sent.end() - 8000, sent.end());
    const std::span<const int16_t> last_echo(echo.end() - 8000, echo.end());
    return test::rmsLevel(last_sent) / test::rmsLevel(last_echo);
}

double echoLeftAfterThreeSeconds(const TSRealDuplexParams& params) {
    return echoLeftInTheLastSecond(params, farEnd(3));
}

TEST(AudioProcessing, DefaultBlockCancelsTheSpeakersEcho) {
    // At least 20 dB less echo than without processing.
    EXPECT_LT(echoLeftAfterThreeSeconds(VoiceControls::defaultDuplex()), 0.1);
}

TEST(AudioProcessing, EchoIsCancelledWhenBothSidesComeInBursts) {
    // Matched with whatever was played last instead, the echo hardly drops at all.
    const Turns cases[] = {{5, 1}, {5, 2}, {3, 2}, {1, 2}};
    for (const Turns& turns : cases) {
        EXPECT_LT(echoLeftInTheLastSecond(VoiceControls::defaultDuplex(), farEnd(5), turns), 0.1)
            << "speaker in bursts of " << turns.speaker_burst << ", microphone in bursts of "
            << turns.microphone_burst;
    }
}

TEST(AudioProcessing, EchoStaysCancelledWhenTheFarEndSpeaksAgainAfterAPause) {
    // The canceller rests while the speaker is silent; it must not forget what it learnt.
    auto played = farEnd(3);
    const auto pause = farEnd(2, true);
    const auto again = farEnd(1, false, 4);
    played.insert(played.end(), pause.begin(), pause.end());
    played.insert(played.end(), again.begin(), again.end());
    EXPECT_LT(echoLeftInTheLastSecond(VoiceControls::defaultDuplex(), played), 0.1);
}

TEST(AudioProcessing, WithoutEchoCancellationTheEchoGoesOut) {
    auto params = VoiceControls::defaultDuplex();
    params.echo_cancel = 0;
    EXPECT_NEAR(echoLeftAfterThreeSeconds(params), 1.0, 0.01);
}

TEST(AudioProcessing, HalfDuplexClosesTheMicrophoneWhileTheFarEndTalks) {
    auto params = VoiceControls::defaultDuplex();
    params.full_duplex = 0;
    AudioProcessing processing(params, 80, 8000);
    const auto loud = test::sineTone(400, 8000, 8000, 80);
    std::vector<int16_t> mic(loud);
    processing.processCapture(mic);
    EXPECT_EQ(mic, loud);  // nobody talking on the far end yet
    processing.onPlayed(loud);
    processing.processCapture(mic);
    EXPECT_EQ(test::rmsLevel(mic), 0);
}

}  // namespace
}  // namespace orvane::mediaengine
