/*
 * Owns channel records in a map keyed by number and keeps a creation-ordered list of the same
 * records for access by position. Insert adds a record to both and Remove takes it from both,
 * handing ownership back to the caller. The position list therefore holds only records the map
 * still owns.
 */
#include "media/rtp_channel_storage.h"

#include <strings.h>
#include <algorithm>

namespace orvane::media {

void RTPChannelData::AddCodec(const TSCodecParams& codec) {
    // Case-insensitive match on the first four characters, so any name starting with isac goes to
    // the front. An iSAC codec added later goes in front of one added earlier.
    if (strncasecmp(codec.name, "isac", 4) == 0) {
        codecs.insert(codecs.begin(), codec);
    } else {
        codecs.push_back(codec);
    }
}

bool RTPChannelStorage::Insert(int key, std::unique_ptr<RTPChannelData> channel) {
    // A null record or a taken key leaves both containers unchanged, and the passed record is
    // destroyed with the argument.
    if (!channel || channels_.count(key) != 0) {
        return false;
    }
    created_.push_back(channel.get());
    channels_[key] = std::move(channel);
    return true;
}

RTPChannelData* RTPChannelStorage::Find(int key) const {
    const auto found = channels_.find(key);
    return found == channels_.end() ? nullptr : found->second.get();
}

RTPChannelData* RTPChannelStorage::At(int index) const {
    return index >= 0 && size_t(index) < created_.size() ? created_[size_t(index)] : nullptr;
}

std::unique_ptr<RTPChannelData> RTPChannelStorage::Remove(int key) {
    const auto found = channels_.find(key);
    if (found == channels_.end()) {
        return nullptr;
    }
    auto channel = std::move(found->second);
    channels_.erase(found);
    // Erases the record's pointer from the position list, so every later position shifts down by
    // one.
    created_.erase(std::remove(created_.begin(), created_.end(), channel.get()), created_.end());
    return channel;
}

std::vector<int> RTPChannelStorage::Keys() const {
    std::vector<int> keys;
    for (const auto& entry : channels_) {
        keys.push_back(entry.first);
    }
    return keys;
}

}  // namespace orvane::media
