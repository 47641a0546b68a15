/*
 * Tests the skin container format. A container is a run of records, each a four-byte little-endian
 * length followed by that many bytes. A start-mark record names a file, the records after it carry
 * its data, and an end-mark record closes it. PackSkinContainer builds such bytes in memory.
 * UnpackSkinContainer writes the files into a folder and lists their paths, and
 * DeleteUnpackedFiles removes them again and empties the list.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "skin/skin_container.h"
#include "support/temp_dir.h"

using namespace orvane::skin;
using orvane::test::readFile;
using orvane::test::TempDir;
using orvane::test::writeFile;

namespace {

// Writes the length low byte first, so a 5-byte payload is preceded by 05 00 00 00.
std::string Record(std::string_view payload) {
    std::string out;
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
    return out.append(payload);
}

// The start mark is directly followed by the file name, with no separator.
std::string Start(std::string_view name) {
    return Record(std::string(kSkinFileStartMark) + std::string(name));
}

const std::string kEnd = Record(kSkinFileEndMark);

struct Unpacked {
    bool ok;
    std::vector<std::filesystem::path> files;
};

// Writes the container to skin.sk in dir and unpacks into dir/out, which is created first. ok and
// files are kept even when unpacking fails.
Unpacked Unpack(const TempDir& dir, std::string_view container) {
    writeFile(dir.path() / "skin.sk", container);
    std::filesystem::create_directories(dir.path() / "out");
    Unpacked result{};
    result.ok = UnpackSkinContainer(dir.path() / "skin.sk", dir.path() / "out", result.files);
    return result;
}

}  // namespace

TEST(SkinContainer, PackedFilesUnpackByteForByteAndIniGetsCrLf) {
    TempDir dir;
    // i * 7 cut to a char runs through every byte value, zeros included, so the image only
    // survives if data is copied byte for byte.
    std::string image(5000, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>(i * 7);
    }
    // skin.ini mixes LF and CR LF lines. After unpacking every line ends in CR LF, and the
    // existing CR LF is not doubled.
    const auto packed = PackSkinContainer({{"main.png", image},
                                           {"skin.ini", "[Screen]\nMain=main.png\r\nMask=m\n"},
                                           {"tricky.bin", "NEW_ENCODED_DELTA_FILE_END!"}});
    ASSERT_TRUE(packed.has_value());
    const Unpacked u = Unpack(dir, *packed);
    ASSERT_TRUE(u.ok);
    ASSERT_EQ(u.files.size(), 3u);
    EXPECT_EQ(readFile(dir.path() / "out" / "main.png"), image);
    EXPECT_EQ(readFile(dir.path() / "out" / "skin.ini"), "[Screen]\r\nMain=main.png\r\nMask=m\r\n");
    EXPECT_EQ(readFile(dir.path() / "out" / "tricky.bin"), "NEW_ENCODED_DELTA_FILE_END!");

    std::vector<std::filesystem::path> files = u.files;
    DeleteUnpackedFiles(files);
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "main.png"));
}

TEST(SkinContainer, RecordsOfTheWriterStayWithin1023Bytes) {
    const auto packed = PackSkinContainer({{"a.bin", std::string(4000, 'x')}});
    ASSERT_TRUE(packed.has_value());
    // Walks the packed bytes record by record. Landing exactly on the size shows that no record
    // runs past the end, and each length must stay within kSkinRecordMaxBytes, which forces the
    // 4000-byte file to span several records.
    std::size_t at = 0;
    while (at < packed->size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(packed->data() + at);
        const std::size_t n = p[0] | (p[1] << 8) | (p[2] << 16) | (std::size_t{p[3]} << 24);
        EXPECT_LE(n, kSkinRecordMaxBytes);
        at += 4 + n;
    }
    EXPECT_EQ(at, packed->size());
    // A name that climbs out of the folder, or a 1000-character name, makes packing return
    // nothing.
    EXPECT_FALSE(PackSkinContainer({{"../evil", "x"}}).has_value());
    EXPECT_FALSE(PackSkinContainer({{std::string(1000, 'n'), "x"}}).has_value());
}

TEST(SkinContainer, FailuresAndEdgeCases) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        std::size_t files;
    } cases[] = {
        {"empty container", "", false, 0},
        {"start with empty name", Record(kSkinFileStartMark) + kEnd, false, 0},
        {"record over 1023 bytes", Start("a.bin") + Record(std::string(1024, 'x')), false, 1},
        {"record of exactly 1023 bytes", Start("a.bin") + Record(std::string(1023, 'x')) + kEnd,
         true, 1},
        {"record cut short", Start("a.bin") + std::string("\x10\0\0\0abc", 7), false, 1},
        {"length cut short", Start("a.bin") + std::string("\x01\0", 2), false, 1},
        {"data with no open file is skipped", Record("loose") + Start("a.bin") + kEnd, true, 1},
        {"path outside the folder", Start("../x.bin") + kEnd, false, 0},
        {"no END at the end", Start("a.bin") + Record("abc"), true, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const Unpacked u = Unpack(dir, c.bytes);
        EXPECT_EQ(u.ok, c.ok) << c.what;
        EXPECT_EQ(u.files.size(), c.files) << c.what;
    }
    TempDir dir;
    std::vector<std::filesystem::path> files;
    EXPECT_FALSE(UnpackSkinContainer(dir.path() / "missing.sk", dir.path(), files));
}

// Two data records after one start are both appended, in order. The name ends at the embedded zero
// byte, so "junk" is dropped from it.
TEST(SkinContainer, LastDataRecordIsWrittenOnceAndNameStopsAtZeroByte) {
    TempDir dir;
    const Unpacked u =
        Unpack(dir, Start(std::string("a.bin\0junk", 10)) + Record("abc") + Record("def"));
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(readFile(dir.path() / "out" / "a.bin"), "abcdef");
}
