/*
 * Checks the table that ties four codec indexes to library codec names and RTP payload numbers,
 * and the choices made from it: the payload list offered for a configured codec, the codec picked
 * from an incoming offer and the one kept on a re-INVITE. From the rows, index 0 is payload 4, 1
 * is 18, 2 is 0 and 3 is 8.
 */
#include "media/codec_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::media {
namespace {

TEST(CodecTable, IndexesAndPayloadsMapToLibraryNames) {
    EXPECT_STREQ(codecNameOfIndex(0), "G.723");
    EXPECT_STREQ(codecNameOfIndex(1), "G.729");
    EXPECT_STREQ(codecNameOfIndex(2), "G.711 uLaw");
    EXPECT_STREQ(codecNameOfIndex(3), "G.711 ALaw");
    // Indexes outside 0 to 3 give a null name in both directions.
    EXPECT_EQ(codecNameOfIndex(4), nullptr);
    EXPECT_EQ(codecNameOfIndex(-1), nullptr);
    EXPECT_EQ(codecOfPayload(18)->index, 1);
    EXPECT_EQ(codecOfPayload(8)->index, 3);
    EXPECT_EQ(codecOfPayload(101), nullptr);
}

TEST(CodecTable, OfferListsFollowTheConfiguredCodec) {
    struct Row {
        int index;
        const char* offer;
        const char* single;
    };
    // The configured codec's payload leads the offer and the others follow in a fixed order for
    // each row; with the single flag only the configured payload is listed.
    const Row rows[] = {
        {0, "4 18 0 8", "4"}, {1, "18 4 0 8", "18"}, {2, "0 18 4 8", "0"}, {3, "8 0 18 4", "8"}};
    for (const auto& row : rows) {
        EXPECT_EQ(sdpPayloadList(row.index, false), row.offer);
        EXPECT_EQ(sdpPayloadList(row.index, true), row.single);
    }
    // An index outside the table gives an empty list.
    EXPECT_EQ(sdpPayloadList(7, false), "");
}

TEST(CodecTable, IncomingOfferPicksByPreferenceClass) {
    struct Row {
        std::vector<int> payloads;
        int preferred_class;
        std::optional<int> index;
    };
    const Row rows[] = {
        {{18, 0, 8, 101}, 2, 2},  // PCMU: the first of class 2
        {{18, 0, 8, 101}, 3, 3},  // no class 3: the last known payload, PCMA
        {{18, 0, 8, 101}, 1, 1}, {{101, 96, 4}, 2, 0},
        {{3}, 2, std::nullopt},  // GSM only: refused with 488
        {{}, 2, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(chooseIncomingCodec(row.payloads, row.preferred_class), row.index);
    }
    // The answer carries the one chosen codec.
    EXPECT_EQ(sdpPayloadList(*chooseIncomingCodec(std::vector<int>{18, 0, 8, 101}, 2), true), "0");
}

TEST(CodecTable, ReinviteAnswersWithTheRunningPayload) {
    // The running payload maps back to its index; 97, which is not in the table, gives index 1,
    // the same as payload 18.
    EXPECT_EQ(codecIndexForReinvite(0), 2);
    EXPECT_EQ(codecIndexForReinvite(4), 0);
    EXPECT_EQ(codecIndexForReinvite(8), 3);
    EXPECT_EQ(codecIndexForReinvite(18), 1);
    EXPECT_EQ(codecIndexForReinvite(97), 1);
}

}  // namespace
}  // namespace orvane::media
