/*
 * Checks the L16 codec routine table: the info each band reports, encoding of samples into
 * big-endian bytes that decode back to the same values, and the limits encode and decode enforce
 * on buffer sizes. Each test opens a codec state for a band context through the L16 helper, which
 * closes that state again on destruction.
 */
#include "media/l16_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orvane::media {
namespace {

// Opens the routines for a context and closes them at the end of the test.
struct L16 {
    // The open result is checked here, so any test using the helper fails if open does.
    explicit L16(uint8_t context) { EXPECT_EQ(routines.open(context, &state), kL16Ok); }
    ~L16() { routines.close(state); }
    const TSCodecRoutines& routines = l16CodecRoutines();
    void* state = nullptr;
};

TEST(L16Codec, InformationRepliesNameEachBand) {
    struct Row {
        uint8_t context;
        const char* name;
        int size_code;
        int payload;
    };
    // Both bands report 80 samples and 160 bytes per frame and a 640-byte packet limit; only the
    // name, size code and payload type differ.
    for (const Row row :
         {Row{kL16WideBand, "L16-WB", 4, 91}, Row{kL16NarrowBand, "L16-NB", 2, 92}}) {
        TSCodecInfo info{};
        ASSERT_EQ(l16CodecRoutines().info(row.context, &info), kL16Ok);
        EXPECT_STREQ(info.name, row.name);
        EXPECT_EQ(info.size_code, row.size_code);
        EXPECT_EQ(info.frame_samples, 80);
        EXPECT_EQ(info.max_packet_bytes, 640);
        EXPECT_EQ(info.frame_bytes, 160);
        EXPECT_EQ(info.payload_type, row.payload);
    }
}

TEST(L16Codec, SamplesGoOutMostSignificantByteFirstAndComeBack) {
    L16 codec(kL16NarrowBand);
    // The extremes and a negative value check sign handling: -2 becomes FF FE and -32768 becomes
    // 80 00.
    const int16_t samples[] = {0x1234, -2, 32767, -32768};
    uint8_t bytes[16];
    // Goes in as the room in bytes and comes back as the bytes written, 2 per sample.
    int length = sizeof(bytes);
    ASSERT_EQ(codec.routines.encode(codec.state, samples, 4, bytes, &length), kL16Ok);
    ASSERT_EQ(length, 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8),
              (std::vector<uint8_t>{0x12, 0x34, 0xFF, 0xFE, 0x7F, 0xFF, 0x80, 0x00}));
    int16_t back[4] = {};
    int count = 4;
    int size_code = 0;
    ASSERT_EQ(codec.routines.decode(codec.state, bytes, 8, back, &count, &size_code), kL16Ok);
    EXPECT_EQ(count, 4);
    // Decoding narrow-band data reports size code 2, the same code its info gives.
    EXPECT_EQ(size_code, 2);
    EXPECT_EQ(std::memcmp(back, samples, sizeof(samples)), 0);
}

TEST(L16Codec, BuffersBoundWhatFits) {
    // 1280 bytes hold 640 narrow-band samples; 2560 bytes 1280 wide-band ones.
    std::vector<int16_t> samples(1281, 1);
    std::vector<uint8_t> out(4000);
    struct Row {
        uint8_t context;
        int fits;
    };
    for (const Row row : {Row{kL16NarrowBand, 640}, Row{kL16WideBand, 1280}}) {
        L16 codec(row.context);
        int length = int(out.size());
        EXPECT_EQ(codec.routines.encode(codec.state, samples.data(), row.fits, out.data(), &length),
                  kL16Ok);
        // Reset because the previous encode overwrote length with the number of bytes it wrote.
        length = int(out.size());
        EXPECT_EQ(
            codec.routines.encode(codec.state, samples.data(), row.fits + 1, out.data(), &length),
            kL16DoesNotFit);
        // A null output buffer is refused with its own result code.
        EXPECT_EQ(codec.routines.encode(codec.state, samples.data(), 4, nullptr, &length),
                  kL16NoBuffer);
    }
    // 6 bytes hold 3 samples, but count says there is room for only 2, so decode refuses.
    L16 wide(kL16WideBand);
    int16_t decoded[2];
    int count = 2;
    int size_code = 0;
    EXPECT_EQ(wide.routines.decode(wide.state, out.data(), 6, decoded, &count, &size_code),
              kL16DoesNotFit);
}

}  // namespace
}  // namespace orvane::media
