/*
 * Implements the voice engine on the media library. Initialize opens the library and OpenDevices
 * selects the sound devices. CreateChannel creates a library channel when none exists, registers
 * the L16 codecs and fills the channel configuration and duplex settings. StartMedia adds the
 * remote address, codec and scrambling transforms and starts the channel. Storage holds at most
 * the record under key 0, and DeleteChannel, StopMedia and Shutdown stop and delete the library
 * channel and reset the cached channel numbers.
 */
#include "media/rtp_voice_engine.h"

#include <cstring>
#include <string_view>

#include "media/codec_table.h"
#include "media/l16_codec.h"
#include "media/scrambler.h"
#include "media/start_failure_log.h"

namespace orvane::media {
namespace {

// Every sent DTMF event lasts 120 ms.
constexpr int kDtmfDurationMs = 120;
// Indexed by the key number SendDtmf receives: 0 to 9 are digits, 10 is '*', 11 is '#' and 12 to
// 16 are the letters.
constexpr std::string_view kDtmfKeys = "0123456789*#ABCDF";
constexpr int kEncoderFlags = 257;
constexpr int kEncoderRateKhz = 8;
constexpr int kNarrowBandPacketSamples = 160;

// The codec name is cut to fit and stays terminated because params starts zeroed.
TSEncoderParams encoderParams(const std::string& codec_name, int packet_samples) {
    TSEncoderParams params{};
    params.flags = kEncoderFlags;
    params.vad = 0;
    params.rate_khz = kEncoderRateKhz;
    std::strncpy(params.codec_name, codec_name.c_str(), sizeof(params.codec_name) - 1);
    params.packet_samples = packet_samples;
    return params;
}

void copyText(char* out, size_t size, const std::string& text) {
    // strncpy leaves a truncated copy unterminated, so the last byte is set explicitly.
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = '\0';
}

}  // namespace

// SetPortRange sets first_port_ to low + 2, and the body then resets it to low: a low port of
// 10000 gives 10002, then 10000.
RTPVoiceEngine::RTPVoiceEngine(VoiceEngineConfig config)
    : config_(std::move(config)),
      g723_packet_time_ms_(config_.g723_packet_time_ms),
      decode_value_(config_.decode_value) {
    SetPortRange(config_.low_port, config_.high_port);
    // The engine's defaults stand until the SIP engine sets its own range.
    first_port_ = config_.low_port;
}

RTPVoiceEngine::~RTPVoiceEngine() {
    if (library_open_) {
        Shutdown();
    }
}

// range_port fills low_port_ and also serves as the upper bound. A value of 0 makes the bound -1,
// under which CreateChannel replaces every requested port.
int RTPVoiceEngine::SetPorts(int sip_port, int first_port, int range_port) {
    sip_port_ = sip_port;
    first_port_ = first_port;
    low_port_ = range_port;
    high_port_ = range_port != 0 ? range_port : -1;
    return 0;
}

void RTPVoiceEngine::SetPortRange(int low, int high) {
    low_port_ = low;
    first_port_ = low + 2;
    high_port_ = high;
}

int RTPVoiceEngine::Initialize() {
    // Init runs once per opening; calling Initialize again only repeats the log level setting.
    if (!library_open_) {
        main_.Init();
        library_open_ = true;
    }
    if (main_.SetLogLevel(0) != 0) {
        return -1;
    }
    initialized_ = true;
    return 0;
}

int RTPVoiceEngine::Shutdown() {
    // Keys are copied first because DeleteChannel removes entries from the storage being walked.
    for (const int key : storage_.Keys()) {
        DeleteChannel(key);
    }
    if (library_open_) {
        main_.Exit();
        library_open_ = false;
    }
    initialized_ = false;
    library_channel_ = -1;
    current_channel_ = -1;
    return 0;
}

int RTPVoiceEngine::OpenDevices(const std::string& device_name) {
    if (!initialized_) {
        return -1;
    }
    // Only the output device's result decides success. A failure there also clears initialized_,
    // so channels cannot be created until Initialize runs again.
    main_.SetInputDevice(device_name);
    if (main_.SetOutputDevice(device_name) != 0) {
        initialized_ = false;
        return -1;
    }
    return 0;
}

int RTPVoiceEngine::CreateChannel(int& port) {
    if (!initialized_) {
        return -1;
    }
    auto channel = std::make_unique<RTPChannelData>();
    channel->id = 0;
    // A single library channel is shared. It is created and given both L16 codecs only when none
    // exists, and the DTMF event count restarts with it.
    if (library_channel_ < 0) {
        if (main_.CreateChannel(&library_channel_) != 0) {
            library_channel_ = -1;
            return -1;
        }
        dtmf_events_taken_ = 0;
        main_.RegisterCodec(library_channel_, l16CodecRoutines(), kL16WideBand);
        main_.RegisterCodec(library_channel_, l16CodecRoutines(), kL16NarrowBand);
    }
    channel->library_channel = library_channel_;

    TSChannelConfig& config = main_.config();
    // Reset on each create, so remote settings from a previous call do not carry over.
    config = TSChannelConfig{};
    config.version = 1;
    config.no_rtcp = 0;
    config.latch_remote = 0;
    config.rtcp_interval_s = 5;
    TSRealDuplexParams duplex{};
    // Reads the library's current settings so that fields not set here keep their values.
    main_.GetRealDuplexParams(&duplex);
    duplex.full_duplex = 1;
    duplex.echo_tail_code = 3;
    duplex.reserved2 = 0;
    duplex.suppress_level = 2;
    duplex.echo_cancel = duplex.echo_suppress = duplex.reserved3 = 1;
    duplex.option_a = duplex.option_b = 1;
    main_.SetRealDuplexParams(duplex);

    // A port below 2, or at or above high_port_, becomes first_port_ rounded up to even: 10001
    // gives 10002, and 10000 stays 10000.
    if (port < 2 || port >= high_port_) {
        port = first_port_ + (first_port_ & 1);
    }
    config.local_port = port;
    // Only one channel is kept; a second create reuses the record of the first.
    storage_.Insert(0, std::move(channel));
    return 0;
}

int RTPVoiceEngine::DeleteChannel(int id) {
    // Removing first means a second delete of the same key finds nothing and returns -1.
    auto channel = storage_.Remove(id);
    if (!channel) {
        return -1;
    }
    if (channel->library_channel >= 0) {
        main_.StopChannel(channel->library_channel);
        main_.DeleteChannel(channel->library_channel);
        // Clearing the cached numbers makes the next CreateChannel create a new library channel.
        if (channel->library_channel == library_channel_) {
            library_channel_ = -1;
            current_channel_ = -1;
        }
    }
    return 0;
}

void RTPVoiceEngine::OnTelephoneEvent(void* self, int) {
    // Static so the library can call it as a plain function; the engine arrives as the event
    // context set in StartMedia. The event number is not used, and the key is read later through
    // TakeReceivedDtmf.
    static_cast<const RTPVoiceEngine*>(self)->config_.on_received_dtmf();
}

// Polls the channel statistics and returns the last key only when the received count has changed
// since the previous take, otherwise 0. Several events arriving between two takes yield only the
// last key.
char RTPVoiceEngine::TakeReceivedDtmf() {
    TSChannelStats stats{};
    if (library_channel_ < 0 || main_.GetChannelStats(library_channel_, &stats) != 0 ||
        stats.dtmf_events_received == dtmf_events_taken_) {
        return 0;
    }
    dtmf_events_taken_ = stats.dtmf_events_received;
    return stats.last_dtmf_key;
}

int RTPVoiceEngine::DeleteChannelAt(int index) {
    const RTPChannelData* channel = storage_.At(index);
    // Turns a creation position into the record's id; records are stored under key 0 with id 0, so
    // both name the same record.
    return channel != nullptr ? DeleteChannel(channel->id) : -1;
}

int RTPVoiceEngine::StopMedia() {
    // Having no channel is not an error here and returns 0.
    return storage_.Find(0) != nullptr ? DeleteChannel(0) : 0;
}

int RTPVoiceEngine::StartMedia(const std::string& remote_address, int remote_port,
                               const std::string& codec_name) {
    RTPChannelData* channel = storage_.Find(0);
    if (channel == nullptr) {
        return -1;
    }
    const int number = channel->library_channel;
    int count = 0;
    main_.GetCodecsCount(&count);
    // Adds only the first library codec whose name equals codec_name exactly; with no match the
    // channel gets no codec and the start still goes ahead.
    for (int i = 0; i < count; ++i) {
        TSCodecParams params{};
        params.version = TS_CODEC_PARAMS_VERSION;
        if (main_.GetCodecParams(i, &params) == 0 && codec_name == params.name) {
            channel->AddCodec(params);
            break;
        }
    }
    // Encoder parameters are set here with 0 samples, again after the ARS change, and finally
    // after the start with the real packet size.
    main_.SetEncoderParams(number, encoderParams(codec_name, 0));

    TSChannelConfig& config = main_.config();
    config.remote_port = remote_port;
    copyText(config.remote_address, sizeof(config.remote_address), remote_address);
    copyText(config.local_address, sizeof(config.local_address), tunnel_ ? "127.0.0.1" : "");
    config.send_transform = scrambleOutgoing;
    config.receive_transform = unscrambleIncoming;
    // The transforms get a pointer to current_channel_ rather than a copy, so they read the value
    // it holds when they run.
    config.transform_context = &current_channel_;
    // The telephone-event callback is installed only when a handler was configured.
    if (config_.on_received_dtmf) {
        config.on_telephone_event = OnTelephoneEvent;
        config.event_context = this;
    }
    current_channel_ = number;

    TSArsParams ars{};
    main_.GetArsParams(number, &ars);
    ars.enabled = 0;
    main_.SetArsParams(number, ars);
    main_.SetEncoderParams(number, encoderParams(codec_name, 0));

    // A failed start is logged but not returned: StartMedia still reports 0 and goes on to set the
    // encoder and decoder.
    if (main_.StartChannel(number) != 0) {
        WriteStartFailure(number);
    }
    const int packet_samples =
        codec_name == "G.723" ? g723_packet_time_ms_ * 8 : kNarrowBandPacketSamples;
    main_.SetEncoderParams(number, encoderParams(codec_name, packet_samples));
    TSDecodeSettings decode{};
    // Scaled by 8: a decode value of 60 becomes 480 samples.
    decode.max_delay_samples = decode_value_ * 8;
    decode.conceal_loss = 1;
    decode.adaptive = 1;
    main_.SetDecodeSettings(number, decode);
    // A microphone turned down to 0 before the call stays silent in it.
    if (muted_) {
        main_.SetMicMute(true);
    }
    return 0;
}

void RTPVoiceEngine::WriteStartFailure(int channel) const {
    // An empty log file setting falls back to the default path.
    const auto file = config_.log_file.empty() ? defaultStartFailureLog() : config_.log_file;
    writeStartFailureLog(file, channel, 0);
}

int RTPVoiceEngine::SendDtmf(int id, int key, int) {
    const RTPChannelData* channel = storage_.Find(id);
    if (channel == nullptr || key < 0 || key >= int(kDtmfKeys.size())) {
        return -1;
    }
    // Maps the key number to its character, so key 11 sends '#'; any library failure becomes -1.
    return main_.PushDTMFEvent(channel->library_channel, kDtmfKeys[size_t(key)], kDtmfDurationMs) ==
                   0
               ? 0
               : -1;
}

int RTPVoiceEngine::Dtmf(int key) {
    return SendDtmf(0, key, 0);
}

int RTPVoiceEngine::SetSpeakerVolume(int volume) {
    // The volume goes in the gain's second byte: 200 becomes 51200, and the getter recovers 200 by
    // shifting right 8 and keeping 8 bits. The setter returns 1 whatever the library reports.
    main_.SetSpeakerGain(volume * 256);
    return 1;
}

int RTPVoiceEngine::GetSpeakerVolume() {
    int gain = 0;
    main_.GetSpeakerGain(&gain);
    return (gain >> 8) & 0xFF;
}

int RTPVoiceEngine::SetMicVolume(int volume) {
    // Volume 0 mutes instead of setting zero gain. muted_ records it so StartMedia can reapply the
    // mute to a channel started later, even when no channel existed to mute now. The first nonzero
    // volume afterwards unmutes.
    if (volume == 0) {
        SetMute(0, 1);
        muted_ = true;
        return 1;
    }
    if (muted_) {
        SetMute(0, 0);
        muted_ = false;
    }
    main_.SetMicGain(volume * 256);
    return 1;
}

int RTPVoiceEngine::GetMicVolume() {
    int gain = 0;
    main_.GetMicGain(&gain);
    return (gain >> 8) & 0xFF;
}

int RTPVoiceEngine::SetMute(int, int flag) {
    // Without a channel nothing is sent to the library and 0 is returned.
    if (storage_.Find(0) == nullptr) {
        return 0;
    }
    return main_.SetMicMute(flag != 0);
}

// Read-modify-write: a failed read changes nothing and returns -1.
int RTPVoiceEngine::ChangeDuplex(void (*change)(TSRealDuplexParams&, int), int value) {
    TSRealDuplexParams params{};
    if (main_.GetRealDuplexParams(&params) != 0) {
        return -1;
    }
    change(params, value);
    return main_.SetRealDuplexParams(params) == 0 ? 0 : -1;
}

int RTPVoiceEngine::SetDuplexMode(int mode) {
    return ChangeDuplex(
        [](TSRealDuplexParams& p, int m) {
            // Mode 0 is half duplex, 1 is full duplex without echo cancellation and 2 adds it;
            // values above 2 act as 1.
            p.full_duplex = m >= 1 ? 1 : 0;
            p.echo_cancel = m == 2 ? 1 : 0;
        },
        mode);
}

int RTPVoiceEngine::SetDuplexOptionB(int flag) {
    return ChangeDuplex([](TSRealDuplexParams& p, int f) { p.option_b = f != 0; }, flag);
}

int RTPVoiceEngine::SetDuplexOptionA(int flag) {
    return ChangeDuplex([](TSRealDuplexParams& p, int f) { p.option_a = f != 0; }, flag);
}

// A known payload also becomes current_payload_; an unknown one leaves it unchanged and gives
// null.
const char* RTPVoiceEngine::LookupPayload(int payload) {
    const CodecEntry* codec = codecOfPayload(payload);
    if (codec == nullptr) {
        return nullptr;
    }
    current_payload_ = payload;
    return codec->library_name;
}

std::string RTPVoiceEngine::SdpPayloadList(bool answer) const {
    // An answer carries only the selected codec; an offer carries the preference list unless
    // only_selected_codec is set.
    return sdpPayloadList(config_.codec_index, answer || config_.only_selected_codec);
}

}  // namespace orvane::media
