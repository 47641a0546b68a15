#pragma once
// The media channel records of the voice engine: at most one, under key 0.

#include <map>
#include <memory>
#include <vector>

#include "mediaengine/mediaengine.h"

namespace orvane::media {

struct RTPChannelData {
    int id = 0;
    int library_channel = -1;
    std::vector<TSCodecParams> codecs;

    // Adds a codec chosen for the channel; iSAC codecs go first, any other last.
    void AddCodec(const TSCodecParams& codec);
};

class RTPChannelStorage final {
  public:
    // Refused (false) when the key is taken.
    bool Insert(int key, std::unique_ptr<RTPChannelData> channel);
    RTPChannelData* Find(int key) const;
    // The record at a position of the created list; null when out of range.
    RTPChannelData* At(int index) const;
    std::unique_ptr<RTPChannelData> Remove(int key);
    std::vector<int> Keys() const;

  private:
    std::map<int, std::unique_ptr<RTPChannelData>> channels_;
    std::vector<RTPChannelData*> created_;  // in creation order
};

}  // namespace orvane::media
