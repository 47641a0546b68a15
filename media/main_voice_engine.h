/*
 * Wraps the media library's global and per-channel functions in one object; each method forwards
 * its arguments and returns the library's result unchanged. The only state is the channel
 * configuration block. Callers fill it through config(), and StartChannel passes it by address.
 * The block must therefore be prepared before a start, and each start sees whatever the block last
 * held.
 */
#pragma once
// The binding to the media library: one call per library function, and the channel
// configuration block the voice engine fills before a start.

#include <string>

#include "mediaengine/mediaengine.h"

namespace orvane::media {

class CMainVoiceEngine final {
  public:
    int Init() { return TS_Init(); }
    int SetLogLevel(int level) { return TS_SetLogLevel(level); }
    int Exit() { return TS_Exit(); }
    int SetInputDevice(const std::string& name) { return TSVoice_SetInputDevice(name.c_str()); }
    int SetOutputDevice(const std::string& name) { return TSVoice_SetOutputDevice(name.c_str()); }
    int CreateChannel(int* channel) { return TSVoice_CreateChannel(channel); }
    // Passes the routines by address; the table from l16CodecRoutines has static storage, so that
    // address stays valid.
    int RegisterCodec(int channel, const TSCodecRoutines& routines, uint8_t context) {
        return TSVoice_RegisterCodec(channel, &routines, context);
    }
    int GetRealDuplexParams(TSRealDuplexParams* params) {
        return TSVoice_GetRealDuplexParams(params);
    }
    int SetRealDuplexParams(const TSRealDuplexParams& params) {
        return TSVoice_SetRealDuplexParams(&params);
    }
    int GetCodecsCount(int* count) { return TSVoice_GetCodecsCount(count); }
    int GetCodecParams(int index, TSCodecParams* params) {
        return TSVoice_GetCodecParams(index, params);
    }
    int SetEncoderParams(int channel, const TSEncoderParams& params) {
        return TSVoice_SetEncoderParams(channel, &params);
    }
    int GetArsParams(int channel, TSArsParams* params) {
        return TSVoice_GetArsParams(channel, params);
    }
    int SetArsParams(int channel, const TSArsParams& params) {
        return TSVoice_SetArsParams(channel, &params);
    }
    // Uses config_ rather than an argument, so the block RTPVoiceEngine filled in CreateChannel
    // and StartMedia is the one started.
    int StartChannel(int channel) { return TSVoice_StartChannel(channel, &config_); }
    int SetDecodeSettings(int channel, const TSDecodeSettings& settings) {
        return TSVoice_SetDecodeSettings(channel, &settings);
    }
    int PushDTMFEvent(int channel, char key, int duration_ms) {
        return TSVoice_PushDTMFEvent(channel, key, duration_ms);
    }
    int SetSpeakerGain(int gain) { return TSVoice_SetSpeakerGain(gain); }
    int GetSpeakerGain(int* gain) { return TSVoice_GetSpeakerGain(gain); }
    int SetMicGain(int gain) { return TSVoice_SetMicGain(gain); }
    int GetMicGain(int* gain) { return TSVoice_GetMicGain(gain); }
    // The library takes an int flag; true maps to 1 and false to 0.
    int SetMicMute(bool mute) { return TSVoice_SetMicMute(mute ? 1 : 0); }
    int GetChannelStats(int channel, TSChannelStats* stats) {
        return TSVoice_GetChannelStats(channel, stats);
    }
    int StopChannel(int channel) { return TSVoice_StopChannel(channel); }
    int DeleteChannel(int channel) { return TSVoice_DeleteChannel(channel); }

    // The channel configuration used by the next StartChannel.
    TSChannelConfig& config() { return config_; }

  private:
    // Value-initialised, so every field is zero until a caller sets it.
    TSChannelConfig config_{};
};

}  // namespace orvane::media
