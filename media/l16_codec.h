#pragma once
// The linear-PCM codecs this program registers with the media library: "L16-WB" (context 1)
// and "L16-NB" (context 0), 16-bit samples sent most significant byte first.

#include <cstdint>

#include "mediaengine/mediaengine.h"

namespace orvane::media {

constexpr uint8_t kL16WideBand = 1;
constexpr uint8_t kL16NarrowBand = 0;

// Result codes of the routines.
constexpr int kL16Ok = 0;
constexpr int kL16DoesNotFit = 3;
constexpr int kL16NoBuffer = 6;

// The five routines, for TSVoice_RegisterCodec.
const TSCodecRoutines& l16CodecRoutines();

}  // namespace orvane::media
