#pragma once
// The codecs a call can use: codec index, RTP payload number and the media library's name for
// each, and the rules that pick a codec from an SDP payload list.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::media {

struct CodecEntry {
    int index;
    int payload;
    const char* library_name;
    int preference_class;  // compared with the codec preference of the settings
};

// Indexes 0 to 3: G.723, G.729, PCMU, PCMA.
std::span<const CodecEntry> codecTable();

// The library name of a codec index; null for an index outside the table.
const char* codecNameOfIndex(int index);
// The table entry of an RTP payload number; null when the payload is not in the table.
const CodecEntry* codecOfPayload(int payload);

// The SDP payload list for a codec index: the preference list of an offer, or the one codec
// when only the selected codec is offered or the SDP is an answer. Empty for a bad index.
std::string sdpPayloadList(int codec_index, bool single_codec);

// The codec index answering an incoming offer: every known payload in turn, stopping at the
// first whose class is the preferred one. Nothing when no payload is known (488).
std::optional<int> chooseIncomingCodec(std::span<const int> payloads, int preferred_class);

// The codec index a re-INVITE answer carries for the payload of the running call.
int codecIndexForReinvite(int current_payload);

// The telephone-event payload number the SDP advertises.
constexpr int kTelephoneEventPayload = 101;

}  // namespace orvane::media
