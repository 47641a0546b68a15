// Walking RIFF WAVE files: chunks found in any order of other chunks, odd sizes padded, the
// format chunk limited to 18 bytes, sizes past the end cut to what is there.
#include <gtest/gtest.h>

#include "media/wave/riff_reader.h"
#include "support/wave_bytes.h"

namespace orvane::media::wave {
namespace {

using test::WaveBytes;

TEST(RiffReaderTest, FindsFormatAndDataPastOtherChunks) {
    WaveBytes file;
    file.chunk("JUNK", std::string(3, 'x'));  // odd size: a pad byte follows
    // 16 is the size written for the format chunk, and the reader reports it back as format_bytes.
    file.format(WaveFormat::pcm(22050, 8, 2), 16);
    file.chunk("LIST", "INFOsome");
    file.data(std::string("\x01\x02\x03\x04", 4));
    // Starts as an error, so the test shows that a successful parse sets it to None.
    RiffError error = RiffError::Unreadable;
    const auto bytes = file.bytes();
    const auto wave = parseRiffWave(bytes, &error);
    ASSERT_TRUE(wave) << riffErrorText(error);
    EXPECT_EQ(error, RiffError::None);
    EXPECT_EQ(wave->format, WaveFormat::pcm(22050, 8, 2));
    EXPECT_EQ(wave->format_bytes, 16u);
    EXPECT_EQ(std::vector<uint8_t>(wave->data.begin(), wave->data.end()),
              (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(RiffReaderTest, RejectsWhatIsNotAPlayableLayout) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        RiffError error;
    };
    // A 20-byte format chunk is too long and a 14-byte one too short; the other cases use 18, so
    // they fail for another reason.
    WaveBytes long_format;
    long_format.format(WaveFormat::pcm(8000, 16, 1), 20);
    long_format.data("ab");
    WaveBytes short_format;
    short_format.format(WaveFormat::pcm(8000, 16, 1), 14);
    short_format.data("ab");
    WaveBytes no_data;
    no_data.format(WaveFormat::pcm(8000, 16, 1), 18);
    // The data chunk comes before the format chunk, and the reader reports this as NoData.
    WaveBytes data_first;
    data_first.data("ab");
    data_first.format(WaveFormat::pcm(8000, 16, 1), 18);
    WaveBytes avi;
    avi.form("AVI ");
    avi.format(WaveFormat::pcm(8000, 16, 1), 18);
    const Case cases[] = {
        {"empty", {}, RiffError::NotRiffWave},
        {"other form", avi.bytes(), RiffError::NotRiffWave},
        {"format chunk of 20 bytes", long_format.bytes(), RiffError::FormatTooLong},
        {"format chunk of 14 bytes", short_format.bytes(), RiffError::FormatTooShort},
        {"no data chunk", no_data.bytes(), RiffError::NoData},
        {"data before the format", data_first.bytes(), RiffError::NoData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at None, so each case has to set its own error.
        RiffError error = RiffError::None;
        EXPECT_FALSE(parseRiffWave(c.bytes, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(RiffReaderTest, DataDeclaredPastTheEndIsCutToWhatIsThere) {
    WaveBytes file;
    file.format(WaveFormat::pcm(8000, 16, 1), 18);
    file.data("abcdef");
    auto bytes = file.bytes();
    // Dropping the last two bytes leaves 4 of the 6 data bytes the chunk declares; the reader
    // keeps the declared size and cuts the data to what is left.
    bytes.resize(bytes.size() - 2);
    const auto wave = parseRiffWave(bytes, nullptr);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->declared_data_bytes, 6u);
    EXPECT_EQ(wave->data.size(), 4u);
}

}  // namespace
}  // namespace orvane::media::wave
