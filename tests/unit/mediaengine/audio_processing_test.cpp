#include "mediaengine/audio_processing.h"

#include <gtest/gtest.h>

#include <random>

#include "mediaengine/voice_controls.h"
#include "support/audio_check.h"

namespace orvane::mediaengine {
namespace {

// Noise-like speech stand-in for the far end: seconds of talk, or of silence when quiet.
std::vector<int16_t> farEnd(double seconds, bool quiet = false) {
    static std::mt19937 random(3);
    std::normal_distribution<double> voice(0, 3000);
    std::vector<int16_t> samples(size_t(8000 * seconds));
    for (auto& s : samples) {
        s = quiet ? 0 : int16_t(std::clamp(voice(random), -32000.0, 32000.0));
    }
    return samples;
}

// The microphone picks up what the speaker plays 30 ms later at half level, as a laptop does.
// Returns the level of what would be sent during the last second, relative to the echo that
// came in.
double echoLeftInTheLastSecond(const TSRealDuplexParams& params,
                               const std::vector<int16_t>& played) {
    AudioProcessing processing(params, 80, 8000);
    constexpr size_t kDelay = 240;
    std::vector<int16_t> sent;
    std::vector<int16_t> echo;
    for (size_t at = 0; at + 80 <= played.size(); at += 80) {
        std::vector<int16_t> mic(80);
        for (size_t i = 0; i < 80; ++i) {
            const size_t t = at + i;
            mic[i] = t >= kDelay ? int16_t(played[t - kDelay] / 2) : 0;
        }
        echo.insert(echo.end(), mic.begin(), mic.end());
        processing.processCapture(mic);
        sent.insert(sent.end(), mic.begin(), mic.end());
        processing.onPlayed({played.data() + at, 80});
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

TEST(AudioProcessing, EchoStaysCancelledWhenTheFarEndSpeaksAgainAfterAPause) {
    // The canceller rests while the speaker is silent; it must not forget what it learnt.
    auto played = farEnd(3);
    const auto pause = farEnd(2, true);
    const auto again = farEnd(1);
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
