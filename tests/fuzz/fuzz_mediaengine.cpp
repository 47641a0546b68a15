// The receive path of a media channel: unscrambling, RTP and RTCP parsing, telephone events,
// the jitter buffer and every decoder. The input is a run of datagrams, each a kind-and-length
// prefix of two bytes followed by that many bytes; audio is played out after each one. The
// channel lives across inputs so that sequence wraps, timestamp jumps and source changes meet.
#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/scrambler.h"
#include "mediaengine/builtin_codecs.h"
#include "mediaengine/media_channel.h"

using namespace orvane;

namespace {

struct Harness {
    std::atomic<int> current{1};
    mediaengine::VoiceControls controls;
    mediaengine::MediaChannel channel{1, controls};

    Harness() {
        TSChannelConfig config{};
        config.version = 1;
        config.receive_transform = media::unscrambleIncoming;
        config.transform_context = &current;
        channel.configureReceive(config, mediaengine::builtinCodecs());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    std::vector<int16_t> frame(mediaengine::kAudioFrameSamples);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    size_t at = 0;
    while (size - at >= 2) {
        const bool rtcp = (data[at] & 0x80) != 0;
        const size_t length =
            std::min<size_t>(size_t(data[at] & 0x07) << 8 | data[at + 1], size - at - 2);
        const uint8_t* datagram = data + at + 2;
        // A private copy, so that reads past the datagram's end are caught.
        const std::vector<uint8_t> bytes(datagram, datagram + length);
        if (rtcp) {
            harness.channel.receiveRtcp(bytes);
        } else {
            harness.channel.receiveRtp(bytes, from);
        }
        harness.channel.playoutFrame(frame);
        at += 2 + length;
    }
    return 0;
}
