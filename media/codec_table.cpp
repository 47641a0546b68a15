/*
 * Holds the fixed four-codec table and derives the SDP choices from it. An outgoing offer lists
 * payloads from a per-codec preference string, while an answer or a single-codec offer lists only
 * the selected payload. An incoming offer is matched payload by payload against the table.
 */
#include "media/codec_table.h"

#include <algorithm>
#include <array>

namespace orvane::media {
namespace {

// Fields are codec index, RTP payload, library name and preference class; both G.711 entries share
// class 2.
constexpr std::array<CodecEntry, 4> kCodecs = {{
    {0, 4, "G.723", 0},
    {1, 18, "G.729", 1},
    {2, 0, "G.711 uLaw", 2},
    {3, 8, "G.711 ALaw", 2},
}};

// Indexed by codec index: each string starts with that codec's own payload and follows it with the
// others. For example, index 2 (payload 0) gives "0 18 4 8".
constexpr std::array<const char*, 4> kOfferLists = {"4 18 0 8", "18 4 0 8", "0 18 4 8", "8 0 18 4"};

}  // namespace

std::span<const CodecEntry> codecTable() {
    return kCodecs;
}

const char* codecNameOfIndex(int index) {
    return index >= 0 && index < int(kCodecs.size()) ? kCodecs[size_t(index)].library_name
                                                     : nullptr;
}

const CodecEntry* codecOfPayload(int payload) {
    const auto found = std::find_if(kCodecs.begin(), kCodecs.end(), [payload](const CodecEntry& c) {
        return c.payload == payload;
    });
    return found == kCodecs.end() ? nullptr : &*found;
}

std::string sdpPayloadList(int codec_index, bool single_codec) {
    if (codec_index < 0 || codec_index >= int(kCodecs.size())) {
        return {};
    }
    if (single_codec) {
        return std::to_string(kCodecs[size_t(codec_index)].payload);
    }
    return kOfferLists[size_t(codec_index)];
}

// Each known payload overwrites the choice, so without a preferred-class match the last known one
// wins. For payloads {8, 0, 99} and class 1, 8 then 0 are taken and 99 is skipped, giving index 2.
std::optional<int> chooseIncomingCodec(std::span<const int> payloads, int preferred_class) {
    std::optional<int> chosen;
    for (const int payload : payloads) {
        const CodecEntry* codec = codecOfPayload(payload);
        if (codec == nullptr) {
            continue;
        }
        chosen = codec->index;
        if (codec->preference_class == preferred_class) {
            break;
        }
    }
    return chosen;
}

int codecIndexForReinvite(int current_payload) {
    const CodecEntry* codec = codecOfPayload(current_payload);
    // An unknown payload falls back to index 1, the G.729 entry.
    return codec != nullptr ? codec->index : 1;
}

}  // namespace orvane::media
