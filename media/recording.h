#pragma once
// CRecording: the microphone test. Records up to 50,000 bytes from an input device in the first
// format the device takes, then plays exactly the bytes recorded on the output device of the
// same number. The input posts MM_WIM_DATA (lParam: bytes recorded) to the notification window
// when its buffer is full or recording stops; the output posts MM_WOM_DONE when playback ends.
// Every method runs on the owner's thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/wave/wave_device.h"
#include "platform/message_box.h"
#include "platform/message_target.h"

namespace orvane::media {

class CRecording final {
  public:
    // 3.125 seconds at 8000 Hz, 16-bit, mono.
    static constexpr size_t kBufferBytes = 50000;

    // caption: the caption of the error boxes (the application's name).
    CRecording(platform::MessageTarget* window, int device_index, wave::WaveSystem& waves,
               platform::MessageBoxService& boxes, std::string caption);
    ~CRecording();
    CRecording(const CRecording&) = delete;
    CRecording& operator=(const CRecording&) = delete;

    // Opens input device_index in the first format it takes and starts filling the buffer.
    // False, without a message, when the device cannot be queried or takes none of the formats.
    bool StartRecording(int device_index);
    void StopRecording();
    // Plays the bytes recorded, in the recording's format. False when there is nothing to play
    // or the output cannot be opened.
    bool PlayRecording();
    void StopPlayback();

    bool Busy() const { return busy_; }
    const wave::WaveFormat& Format() const { return format_; }
    size_t RecordedBytes() const { return recorded_; }

  private:
    platform::MessageTarget* window_;
    int device_index_;
    wave::WaveSystem& waves_;
    platform::MessageBoxService& boxes_;
    const std::string caption_;

    std::unique_ptr<wave::WaveIn> in_;
    std::unique_ptr<wave::WaveOut> out_;
    bool busy_ = false;
    wave::WaveFormat format_;
    size_t recorded_ = 0;  // the bytes of the last recording, known once it has stopped
    std::array<uint8_t, kBufferBytes> buffer_{};
};

}  // namespace orvane::media
