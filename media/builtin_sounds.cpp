/*
 * Looks up built-in sounds by resource number and maps dial-pad characters to their key-tone
 * resource numbers.
 */
#include "media/builtin_sounds.h"

namespace orvane::media {

// Scans the generated table in order, so the first entry with the number wins. An unknown number
// gives an empty span, which play_wave treats as a missing sound.
std::span<const uint8_t> FindWaveResource(int id) {
    for (const WaveResource& resource : BuiltinWaveResources()) {
        if (resource.id == id) {
            return resource.bytes;
        }
    }
    return {};
}

// The returned numbers are resource ids for FindWaveResource; any other character, such as 'A' or
// a space, gives 0.
int KeyToneResource(char key) {
    switch (key) {
        case '1':
            return 143;
        case '2':
            return 144;
        case '3':
            return 145;
        case '4':
            return 146;
        case '5':
            return 147;
        case '6':
            return 148;
        case '7':
            return 149;
        case '8':
            return 150;
        case '9':
            return 151;
        case '0':
            return 155;
        case '#':
            return 152;
        case '*':
            return 167;
        default:
            return 0;
    }
}

}  // namespace orvane::media
