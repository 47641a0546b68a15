#pragma once
// G.711 companding (ITU-T G.711, µ-law and A-law).

#include <cstdint>

namespace orvane::mediaengine {

uint8_t linearToUlaw(int16_t sample);
int16_t ulawToLinear(uint8_t code);
uint8_t linearToAlaw(int16_t sample);
int16_t alawToLinear(uint8_t code);

}  // namespace orvane::mediaengine
