/*
 * Checks RTPChannelStorage, which holds one channel under key zero, refuses a second insert under
 * that key and reports whether a removal found anything. It also checks that
 * RTPChannelData::AddCodec moves iSAC codecs ahead of all others.
 */
#include "media/rtp_channel_storage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orvane::media {
namespace {

TSCodecParams codecNamed(const char* name) {
    // Codec parameters with only the name set and every other field zero.
    TSCodecParams params{};
    std::strcpy(params.name, name);
    return params;
}

TEST(RTPChannelStorage, HoldsOneChannelUnderKeyZero) {
    RTPChannelStorage storage;
    EXPECT_TRUE(storage.Insert(0, std::make_unique<RTPChannelData>()));
    EXPECT_FALSE(storage.Insert(0, std::make_unique<RTPChannelData>()));
    EXPECT_NE(storage.Find(0), nullptr);
    // At(0) returns the same pointer as Find(0), and At(1) is null while only one channel is held.
    EXPECT_EQ(storage.At(0), storage.Find(0));
    EXPECT_EQ(storage.At(1), nullptr);
    EXPECT_TRUE(storage.Remove(0));
    EXPECT_EQ(storage.Find(0), nullptr);
    EXPECT_EQ(storage.At(0), nullptr);
    EXPECT_FALSE(storage.Remove(0));
}

TEST(RTPChannelStorage, IsacCodecsGoToTheFrontOfTheList) {
    RTPChannelData channel;
    // Both iSAC spellings move to the front, the one added later first, while the other codecs
    // keep the order they were added in.
    for (const char* name : {"G.729", "iSAC", "G.711 uLaw", "ISAC-WB"}) {
        channel.AddCodec(codecNamed(name));
    }
    std::vector<std::string> names;
    for (const auto& codec : channel.codecs) {
        names.emplace_back(codec.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ISAC-WB", "iSAC", "G.729", "G.711 uLaw"}));
}

}  // namespace
}  // namespace orvane::media
