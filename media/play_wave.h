#pragma once
// CPlayWave: the dial-pad key tones and the built-in ring on the wave-out devices.
//
// Two independent streams: the tone stream plays one key tone at a time, and a newer key press
// cuts the sounding tone short so that the newest requested tone plays next; the ring stream
// loops the ring tone until stopped. The tone stream reports its end as MM_WOM_DONE posted to
// `window`, which stands in for the player's hidden window: its owner hands each message it
// receives there to WindowProc on the owner's thread. Every method runs on that thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/wave/wave_device.h"
#include "platform/message_box.h"
#include "platform/message_target.h"

namespace orvane::media {

class CPlayWave final {
  public:
    // Looks up a language text by key ("APP_NAME").
    using TextLookup = std::function<std::string(const std::string& key)>;

    // Takes the first output whose product name equals device_name, else device 0, or -1 when
    // there is no output at all (then every play request is ignored).
    CPlayWave(const std::string& device_name, wave::WaveSystem& waves,
              platform::MessageTarget* window, platform::MessageBoxService& boxes,
              TextLookup texts);
    ~CPlayWave();
    CPlayWave(const CPlayWave&) = delete;
    CPlayWave& operator=(const CPlayWave&) = delete;

    void SetDeviceIndex(int index) { device_index_ = index; }
    int DeviceIndex() const { return device_index_; }

    // Plays the key tone once. False when the resource is missing or the device cannot be
    // opened; an ignored request (no device) is not a failure.
    bool PlayTone(int resource_id);
    // Loops the ring tone, restarting it when it already sounds.
    bool PlayRing(int resource_id);
    void StopRing();

    // The hidden window's procedure: handles MM_WOM_DONE and returns true; false for any other
    // message (the caller's default handling applies).
    bool WindowProc(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam);

    bool TonePlaying() const { return tone_.playing; }
    bool RingPlaying() const { return ring_.playing; }

  private:
    struct Stream {
        std::unique_ptr<wave::WaveOut> out;
        bool playing = false;
    };

    void closeTone();

    wave::WaveSystem& waves_;
    platform::MessageTarget* window_;
    platform::MessageBoxService& boxes_;
    TextLookup texts_;
    int device_index_ = -1;

    Stream tone_;
    bool replay_pending_ = false;
    int requested_tone_ = 0;
    // Numbers each opened tone stream, so a completion of an earlier one is recognised.
    platform::WPARAM tone_generation_ = 0;

    Stream ring_;
};

}  // namespace orvane::media
