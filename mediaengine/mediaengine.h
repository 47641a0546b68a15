/*
 * libmediaengine: audio devices, codecs, RTP and RTCP for one softphone.
 *
 * A plain C interface so that any program can load the library by name. Every function returns
 * 0 on success and a negative TS_ERR_* code on failure unless it says otherwise. The functions
 * are safe to call from any thread; the library serialises them internally.
 */
#ifndef ORVANE_MEDIAENGINE_H
#define ORVANE_MEDIAENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TS_API __attribute__((visibility("default")))

enum {
    TS_OK = 0,
    TS_ERR_NOT_INITIALIZED = -1,
    TS_ERR_BAD_ARGUMENT = -2,
    TS_ERR_NO_CHANNEL = -3,
    TS_ERR_NO_DEVICE = -4,
    TS_ERR_NO_CODEC = -5,
    TS_ERR_SOCKET = -6,
    TS_ERR_STATE = -7,
    TS_ERR_FULL = -8
};

#define TS_NAME_SIZE 64
#define TS_ADDRESS_SIZE 64

/* Version stamp a caller puts into TSCodecParams.version before TSVoice_GetCodecParams. */
#define TS_CODEC_PARAMS_VERSION 503

/* One codec the library can encode and decode. */
typedef struct TSCodecParams {
    int32_t version;         /* in: TS_CODEC_PARAMS_VERSION */
    char name[TS_NAME_SIZE]; /* "G.711 uLaw", "G.729", ... */
    int32_t payload_type;    /* RTP payload number */
    int32_t sample_rate_hz;  /* of the audio, not of the RTP clock */
    int32_t frame_samples;   /* samples in one codec frame */
    int32_t bitrate_bps;
} TSCodecParams;

/* Encoder selection. packet_samples 0 keeps the codec's default (20 ms, 30 ms for G.723). */
typedef struct TSEncoderParams {
    int32_t flags;    /* TS_ENCODER_* bits */
    int32_t vad;      /* voice activity detection where the codec has it */
    int32_t rate_khz; /* 8 */
    char codec_name[TS_NAME_SIZE];
    int32_t packet_samples; /* audio samples per RTP packet */
} TSEncoderParams;
#define TS_ENCODER_ENABLED 0x001
#define TS_ENCODER_DTMF_EVENTS 0x100

/* Receive side: jitter buffer and concealment. */
typedef struct TSDecodeSettings {
    int32_t max_delay_samples; /* deepest the jitter buffer may grow, in 8 kHz samples */
    int32_t conceal_loss;      /* packet-loss concealment */
    int32_t adaptive;          /* let the buffer follow the measured jitter */
} TSDecodeSettings;

/* Audio processing of the two directions. Byte offsets are fixed; fields not named are kept. */
typedef struct TSRealDuplexParams {
    uint8_t full_duplex;    /* byte 0; 0: the microphone closes while the far end talks */
    uint8_t noise_suppress; /* byte 1 */
    uint8_t auto_gain;      /* byte 2 */
    uint8_t reserved1;
    uint32_t echo_tail_code; /* echo tail = code x 64 ms (clamped to 1..8) */
    uint32_t reserved2;
    uint32_t suppress_level; /* noise suppression strength, code x 10 dB (1..6) */
    uint8_t echo_cancel;     /* byte 16 */
    uint8_t echo_suppress;   /* byte 17: suppress what the canceller leaves of the echo */
    uint8_t reserved3;       /* byte 18 */
    uint8_t option_a;        /* byte 19: kept for the program, no effect here */
    uint8_t option_b;        /* byte 20: kept for the program, no effect here */
    uint8_t reserved4[3];
} TSRealDuplexParams;

/* Adaptive rate switching; stored, the codecs here have fixed rates. */
typedef struct TSArsParams {
    uint8_t enabled;
    uint8_t reserved[19];
} TSArsParams;

/*
 * Transforms one packet. kind: TS_PACKET_RTP or TS_PACKET_RTCP. *out_len holds the capacity of
 * out on entry (at least in_len + TS_TRANSFORM_HEADROOM) and the produced length on return.
 * Returns nonzero when it wrote a transformed packet into out; zero leaves the packet as it is.
 * A receive transform that returns nonzero with *out_len 0 drops the packet.
 */
typedef int (*TSPacketTransform)(void* context, int channel, int kind, const uint8_t* in,
                                 int in_len, uint8_t* out, int* out_len);
#define TS_PACKET_RTP 0
#define TS_PACKET_RTCP 1
#define TS_TRANSFORM_HEADROOM 64

/*
 * Tells the program that a channel heard a telephone event from the far end
 * (TSVoice_GetChannelStats says which). It runs on one of the library's threads: it must return
 * at once and must not call the library.
 */
typedef void (*TSTelephoneEventHandler)(void* context, int channel);

/* Where a channel sends and listens. */
typedef struct TSChannelConfig {
    int32_t version;         /* 1 */
    uint8_t no_rtcp;         /* do not send RTCP reports */
    uint8_t latch_remote;    /* follow the far end's source address */
    int32_t rtcp_interval_s; /* seconds between reports; 0 means 5 */
    int32_t local_port;      /* even RTP port; RTCP on the next one */
    int32_t remote_port;
    char remote_address[TS_ADDRESS_SIZE]; /* dotted IPv4 or host name */
    char local_address[TS_ADDRESS_SIZE];  /* empty: all interfaces */
    TSPacketTransform send_transform;
    TSPacketTransform receive_transform;
    void* transform_context;
    TSTelephoneEventHandler on_telephone_event; /* may be null */
    void* event_context;
} TSChannelConfig;

/* Codec routines a program registers. context is the byte given to TSVoice_RegisterCodec. */
typedef struct TSCodecInfo {
    char name[TS_NAME_SIZE];
    int32_t size_code;        /* 2: 8 kHz samples, 4: 16 kHz samples */
    int32_t frame_samples;    /* samples per 10 ms frame at 8 kHz */
    int32_t max_packet_bytes; /* largest encoded packet */
    int32_t frame_bytes;      /* bytes one frame encodes to at 8 kHz */
    int32_t payload_type;     /* RTP payload number used on the wire */
} TSCodecInfo;

typedef struct TSCodecRoutines {
    int (*info)(uint8_t context, TSCodecInfo* info);
    int (*open)(uint8_t context, void** state);
    /* Encodes count samples into out; *out_len: capacity in, bytes out. 0 on success. */
    int (*encode)(void* state, const int16_t* samples, int count, uint8_t* out, int* out_len);
    /* Decodes len bytes into samples; *count: capacity in, samples out; *size_code as info. */
    int (*decode)(void* state, const uint8_t* in, int len, int16_t* samples, int* count,
                  int* size_code);
    void (*close)(void* state);
} TSCodecRoutines;

/* One audio device. */
typedef struct TSDeviceInfo {
    char name[TS_NAME_SIZE * 2];        /* what TSVoice_Set*Device takes */
    char description[TS_NAME_SIZE * 2]; /* what a user recognises */
    int32_t is_input;
    int32_t is_default;
} TSDeviceInfo;

/* What a channel has seen; for diagnostics and tests. */
typedef struct TSChannelStats {
    uint32_t packets_sent;
    uint32_t packets_received;
    uint32_t packets_lost;
    uint32_t rtcp_sent;
    uint32_t rtcp_received;
    uint32_t jitter_samples; /* interarrival jitter of RFC 3550 */
    uint32_t concealed_frames;
    uint32_t dtmf_events_received;
    char last_dtmf_key; /* the most recent telephone-event key heard, 0 if none */
    uint32_t remote_ssrc;
} TSChannelStats;

TS_API int TS_Init(void);
TS_API int TS_SetLogLevel(int level);
TS_API int TS_Exit(void);
/*
 * Audio backend for channels started from now on: "null", "echo", "pulse[:DEVICE]",
 * "alsa[:DEVICE]", "file:IN.wav[,OUT.wav]" or "auto" (PulseAudio or PipeWire, else ALSA, else
 * null).
 */
TS_API int TS_SetAudioBackend(const char* backend);

TS_API int TSVoice_SetInputDevice(const char* name);
TS_API int TSVoice_SetOutputDevice(const char* name);
/* Fills up to capacity entries; returns the number of devices, or a negative code. */
TS_API int TSVoice_GetDevices(TSDeviceInfo* devices, int capacity);

TS_API int TSVoice_CreateChannel(int* channel);
TS_API int TSVoice_RegisterCodec(int channel, const TSCodecRoutines* routines, uint8_t context);
TS_API int TSVoice_SetRealDuplexParams(const TSRealDuplexParams* params);
TS_API int TSVoice_GetRealDuplexParams(TSRealDuplexParams* params);
TS_API int TSVoice_GetCodecsCount(int* count);
TS_API int TSVoice_GetCodecParams(int index, TSCodecParams* params);
TS_API int TSVoice_SetEncoderParams(int channel, const TSEncoderParams* params);
TS_API int TSVoice_GetArsParams(int channel, TSArsParams* params);
TS_API int TSVoice_SetArsParams(int channel, const TSArsParams* params);
TS_API int TSVoice_StartChannel(int channel, const TSChannelConfig* config);
TS_API int TSVoice_SetDecodeSettings(int channel, const TSDecodeSettings* settings);
/* key: '0'-'9', '*', '#', 'A'-'D', 'F'; duration in ms. */
TS_API int TSVoice_PushDTMFEvent(int channel, char key, int duration_ms);
TS_API int TSVoice_SetSpeakerGain(int gain);
TS_API int TSVoice_GetSpeakerGain(int* gain);
TS_API int TSVoice_SetMicGain(int gain);
TS_API int TSVoice_GetMicGain(int* gain);
TS_API int TSVoice_SetMicMute(int mute);
TS_API int TSVoice_GetChannelStats(int channel, TSChannelStats* stats);
TS_API int TSVoice_StopChannel(int channel);
TS_API int TSVoice_DeleteChannel(int channel);

#ifdef __cplusplus
}
#endif

#endif
