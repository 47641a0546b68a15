/*
 * Implements the five codec routines the media library calls for L16. info describes a context,
 * and open allocates a state that remembers wide or narrow band. encode and decode convert between
 * native samples and big-endian byte pairs using that state, and close deletes it. The pointer
 * open stores is the one encode, decode and close cast back.
 */
#include "media/l16_codec.h"

#include <array>
#include <cstring>
#include <memory>

namespace orvane::media {
namespace {

// The scratch buffer is sized for wide band; narrow band uses only its first 1280 bytes, which is
// 640 samples.
constexpr size_t kWideBufferBytes = 2560;
constexpr size_t kNarrowBufferBytes = 1280;

struct L16State {
    bool wide = false;
    std::array<uint8_t, kWideBufferBytes> buffer{};
    size_t capacity() const { return wide ? kWideBufferBytes : kNarrowBufferBytes; }
};

// Any context other than kL16WideBand is described as narrow band. Name, payload type and size
// code differ between the two, while frame and packet sizes are the same.
int info(uint8_t context, TSCodecInfo* out) {
    if (out == nullptr) {
        return kL16NoBuffer;
    }
    const bool wide = context == kL16WideBand;
    std::memset(out, 0, sizeof(*out));
    std::strcpy(out->name, wide ? "L16-WB" : "L16-NB");
    out->size_code = wide ? 4 : 2;
    out->frame_samples = 80;
    out->max_packet_bytes = 640;
    out->frame_bytes = 160;
    out->payload_type = wide ? 91 : 92;
    return kL16Ok;
}

int open(uint8_t context, void** state) {
    if (state == nullptr) {
        return kL16NoBuffer;
    }
    // Ownership passes to the library through the raw pointer and is taken back in close.
    auto created = std::make_unique<L16State>();
    created->wide = context == kL16WideBand;
    *state = created.release();
    return kL16Ok;
}

int encode(void* state, const int16_t* samples, int count, uint8_t* out, int* out_len) {
    auto* codec = static_cast<L16State*>(state);
    if (codec == nullptr || out == nullptr || out_len == nullptr || (count > 0 && !samples)) {
        return kL16NoBuffer;
    }
    // A negative count counts as zero. For example, 640 narrow-band samples need 1280 bytes,
    // exactly the limit, while 641 gives kL16DoesNotFit before anything is written.
    const size_t bytes = size_t(count < 0 ? 0 : count) * 2;
    if (bytes > codec->capacity() || bytes > size_t(*out_len < 0 ? 0 : *out_len)) {
        return kL16DoesNotFit;
    }
    for (size_t i = 0; i < size_t(count); ++i) {
        // Most significant byte first: 0x1234 becomes 0x12, 0x34, and -1 becomes 0xFF, 0xFF.
        codec->buffer[2 * i] = uint8_t(uint16_t(samples[i]) >> 8);
        codec->buffer[2 * i + 1] = uint8_t(samples[i]);
    }
    std::memcpy(out, codec->buffer.data(), bytes);
    *out_len = int(bytes);
    return kL16Ok;
}

int decode(void* state, const uint8_t* in, int len, int16_t* samples, int* count, int* size_code) {
    auto* codec = static_cast<L16State*>(state);
    if (codec == nullptr || samples == nullptr || count == nullptr || (len > 0 && !in)) {
        return kL16NoBuffer;
    }
    // A trailing odd byte is dropped. *count enters as the room in samples and leaves as the
    // number decoded.
    const size_t pairs = size_t(len < 0 ? 0 : len) / 2;
    if (pairs > size_t(*count < 0 ? 0 : *count)) {
        return kL16DoesNotFit;
    }
    for (size_t i = 0; i < pairs; ++i) {
        // Bytes 0xFF, 0xFE give 0xFFFE, which the int16_t cast reads as -2.
        samples[i] = int16_t(uint16_t(in[2 * i] << 8 | in[2 * i + 1]));
    }
    *count = int(pairs);
    if (size_code != nullptr) {
        *size_code = codec->wide ? 4 : 2;
    }
    return kL16Ok;
}

void close(void* state) {
    // Adopting the pointer deletes the state when this scope ends; a null state deletes nothing.
    std::unique_ptr<L16State> owned(static_cast<L16State*>(state));
}

constexpr TSCodecRoutines kRoutines = {info, open, encode, decode, close};

}  // namespace

const TSCodecRoutines& l16CodecRoutines() {
    return kRoutines;
}

}  // namespace orvane::media
