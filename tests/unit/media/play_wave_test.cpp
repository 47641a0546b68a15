// CPlayWave on stand-in wave devices: device choice, key tones interrupting each other, the
// looping ring and its failure paths.
#include <gtest/gtest.h>

#include "media/builtin_sounds.h"
#include "media/play_wave.h"
#include "media/wave/riff_reader.h"
#include "platform/message_box.h"
#include "support/fake_wave_system.h"

namespace orvane::media {
namespace {

using test::OutputEvent;
using namespace std::chrono_literals;

// Data chunk bytes of a built-in wave resource, for comparison with the blocks the player writes.
std::vector<uint8_t> samplesOf(int resource_id) {
    const auto wave = wave::parseRiffWave(FindWaveResource(resource_id), nullptr);
    return {wave->data.begin(), wave->data.end()};
}

class PlayWaveTest : public ::testing::Test {
  protected:
    // Two outputs, so the choice by name is visible: index 0 is Speakers, 1 is Headset.
    PlayWaveTest() { waves_.outputs = {{"Speakers"}, {"Headset"}}; }

    std::unique_ptr<CPlayWave> make(const std::string& device) {
        // The text lookup returns "text:" plus the key, so message boxes show which keys were
        // looked up.
        return std::make_unique<CPlayWave>(device, waves_, &window_, boxes_,
                                           [](const std::string& key) { return "text:" + key; });
    }
    // Hands every posted message to the player, as its hidden window's owner does.
    void deliver(CPlayWave& player) {
        // take with 0 ms returns only messages already posted, so delivery stops as soon as the
        // queue is empty.
        while (auto message = window_.take(0ms)) {
            player.WindowProc(message->msg, message->wParam, message->lParam);
        }
    }

    test::FakeWaveSystem waves_;
    platform::RecordingTarget window_;
    platform::RecordingMessageBox boxes_;
};

TEST_F(PlayWaveTest, ChoosesTheOutputByProductName) {
    // The name must match exactly, including case; any other name falls back to device 0, and with
    // no outputs the index is -1.
    EXPECT_EQ(make("Headset")->DeviceIndex(), 1);
    EXPECT_EQ(make("headset")->DeviceIndex(), 0);
    EXPECT_EQ(make("USB Phone")->DeviceIndex(), 0);
    waves_.outputs.clear();
    EXPECT_EQ(make("Headset")->DeviceIndex(), -1);
}

TEST_F(PlayWaveTest, WithoutOutputsEveryRequestIsIgnored) {
    waves_.outputs.clear();
    auto player = make("");
    // With no output device, requests still report success, but nothing is opened or written.
    EXPECT_TRUE(player->PlayTone(147));
    EXPECT_TRUE(player->PlayRing(IDR_WAVE_RING));
    EXPECT_TRUE(waves_.events.empty());
}

TEST_F(PlayWaveTest, KeyToneOpensTheDeviceAt8000HzWithTheResourceSamples) {
    auto player = make("Headset");
    ASSERT_TRUE(player->PlayTone(147));
    const auto opens = waves_.eventsOf(OutputEvent::Open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].device, 1);
    EXPECT_EQ(opens[0].format, wave::WaveFormat::pcm(8000, 16, 1));
    const auto writes = waves_.eventsOf(OutputEvent::Write);
    ASSERT_EQ(writes.size(), 1u);
    // The block written is exactly the resource's sample data, played once rather than looped.
    EXPECT_EQ(writes[0].block, samplesOf(147));
    EXPECT_FALSE(writes[0].loop);
    EXPECT_TRUE(player->TonePlaying());

    // Played through: the completion closes the device.
    waves_.finishOutput();
    deliver(*player);
    EXPECT_FALSE(player->TonePlaying());
    EXPECT_EQ(waves_.eventsOf(OutputEvent::Close).size(), 1u);
}

TEST_F(PlayWaveTest, NewerKeyCutsTheToneShortAndTheNewestPlaysNext) {
    auto player = make("Speakers");
    // The second key resets the playing tone. The third only replaces the waiting one, because the
    // completion of that reset has not been delivered yet, so there is one reset and no new write.
    // After delivery the newest key, 149, is written and 148 is never played.
    ASSERT_TRUE(player->PlayTone(147));  // "5"
    player->PlayTone(148);               // "6": resets "5"
    player->PlayTone(149);               // "7" before the completion arrived
    EXPECT_EQ(waves_.eventsOf(OutputEvent::Reset).size(), 1u);
    EXPECT_EQ(waves_.eventsOf(OutputEvent::Write).size(), 1u) << "nothing new before completion";

    deliver(*player);
    const auto writes = waves_.eventsOf(OutputEvent::Write);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].block, samplesOf(149));
    EXPECT_TRUE(player->TonePlaying());
    // The "7" plays in full: nothing resets it.
    EXPECT_EQ(waves_.eventsOf(OutputEvent::Reset).size(), 1u);
}

TEST_F(PlayWaveTest, MissingResourceFailsAndSoundsNothing) {
    auto player = make("Speakers");
    EXPECT_FALSE(player->PlayTone(999));
    EXPECT_FALSE(player->PlayRing(999));
    EXPECT_TRUE(waves_.events.empty());
}

TEST_F(PlayWaveTest, RingLoopsAt11025HzAndRestartsFromTheBeginning) {
    auto player = make("Speakers");
    ASSERT_TRUE(player->PlayRing(IDR_WAVE_RING));
    // Tone and ring use separate devices: three opens, for the ring, the tone and the ring again.
    ASSERT_TRUE(player->PlayTone(150));  // the tone stream is independent
    ASSERT_TRUE(player->PlayRing(IDR_WAVE_RING));
    const auto opens = waves_.eventsOf(OutputEvent::Open);
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_EQ(opens[0].format, wave::WaveFormat::pcm(11025, 16, 1));
    const auto writes = waves_.eventsOf(OutputEvent::Write);
    EXPECT_TRUE(writes[0].loop);
    EXPECT_EQ(writes[0].block, samplesOf(IDR_WAVE_RING));
    // writes[1] is the tone; writes[2] is the restarted ring, looped again.
    EXPECT_TRUE(writes[2].loop);
    // The first ring was stopped and closed before the second started; the tone kept playing.
    EXPECT_EQ(waves_.eventsOf(OutputEvent::Reset).size(), 1u);
    EXPECT_EQ(waves_.eventsOf(OutputEvent::Close).size(), 1u);
    EXPECT_TRUE(player->TonePlaying());

    // Stopping the ring closes its device, so the second close is the ring's; the tone device
    // stays open.
    player->StopRing();
    EXPECT_FALSE(player->RingPlaying());
    EXPECT_EQ(waves_.eventsOf(OutputEvent::Close).size(), 2u);
}

TEST_F(PlayWaveTest, RingNeedsDeviceCapabilitiesWithVolumeControl) {
    // With the capability query failing, the ring is refused and an error box is shown with
    // looked-up caption and text keys.
    waves_.outputs[0].caps_fail = true;
    auto player = make("Speakers");
    EXPECT_FALSE(player->PlayRing(IDR_WAVE_RING));
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].caption, "text:APP_NAME");
    EXPECT_EQ(boxes_.shown()[0].text, "text:IDS_NOTIFICAITON_GIPS_WAVE_OUT");
    EXPECT_EQ(boxes_.shown()[0].icon, platform::MessageBoxIcon::Error);

    // With all the device's flags false the ring is still refused, this time with no further
    // message box.
    waves_.outputs[0] = {"Speakers", false, false};
    EXPECT_FALSE(player->PlayRing(IDR_WAVE_RING));
    EXPECT_FALSE(player->RingPlaying());
    EXPECT_EQ(boxes_.shown().size(), 1u);
    // No device event at all: neither failed ring opened the device.
    EXPECT_TRUE(waves_.events.empty());
}

TEST_F(PlayWaveTest, OtherMessagesGoToTheDefaultHandling) {
    auto player = make("Speakers");
    // Messages other than the wave completion return false and are left to the owner's default
    // handling; MM_WOM_DONE is reported as handled, here with wParam 12345.
    EXPECT_FALSE(player->WindowProc(platform::WM_USER + 1, 0, 0));
    EXPECT_TRUE(player->WindowProc(wave::MM_WOM_DONE, 12345, 0));
}

}  // namespace
}  // namespace orvane::media
