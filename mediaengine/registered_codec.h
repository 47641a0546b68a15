#pragma once
// Codecs a program brings as a table of routines (TSVoice_RegisterCodec). Wide-band routines
// work on 16 kHz samples; the engine's 8 kHz audio is resampled on the way in and out.

#include <optional>

#include "mediaengine/codec.h"
#include "mediaengine/mediaengine.h"

namespace orvane::mediaengine {

// Null when the routines are incomplete or their information reply is unusable.
std::optional<CodecSpec> registeredCodec(const TSCodecRoutines& routines, uint8_t context);

}  // namespace orvane::mediaengine
