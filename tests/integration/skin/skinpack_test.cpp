/*
 * Runs the orvane-skinpack tool as a child process and checks its exit codes and output files. A
 * folder holding a binary image and an INI file is packed and then unpacked: the image must come
 * back byte for byte, and the INI lines must come back ending in CR LF. Bad command lines must
 * exit with 2, and a missing input folder or a damaged container must exit with 1.
 */
#include <gtest/gtest.h>

#include "support/run_process.h"
#include "support/temp_dir.h"

using namespace orvane::test;

namespace {

// ORVANE_BINARY_DIR is a compile-time definition naming the build tree that holds the tool.
const std::string kSkinPack = std::string(ORVANE_BINARY_DIR) + "/bin/orvane-skinpack";

}  // namespace

TEST(SkinPack, PackedFolderUnpacksToTheSameFilesWithIniLinesInCrLf) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "in");
    // Bytes cycle through 0 to 250, so the image holds NUL, LF and CR values that any line-ending
    // conversion would change.
    std::string image(3000, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>(i % 251);
    }
    writeFile(dir.path() / "in" / "main.png", image);
    writeFile(dir.path() / "in" / "skin.ini", "[Screen]\nMain=main.png\n");

    const auto packed = runProcess(
        {kSkinPack, "pack", (dir.path() / "in").string(), (dir.path() / "skin.sk").string()});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    const auto unpacked = runProcess(
        {kSkinPack, "unpack", (dir.path() / "skin.sk").string(), (dir.path() / "out").string()});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    EXPECT_EQ(readFile(dir.path() / "out" / "main.png"), image);
    EXPECT_EQ(readFile(dir.path() / "out" / "skin.ini"), "[Screen]\r\nMain=main.png\r\n");
}

TEST(SkinPack, BadUseAndDamagedContainersFail) {
    TempDir dir;
    // Neither no arguments nor an unknown command is accepted.
    EXPECT_EQ(runProcess({kSkinPack}).exitCode, 2);
    EXPECT_EQ(runProcess({kSkinPack, "squash", "a", "b"}).exitCode, 2);
    EXPECT_EQ(runProcess({kSkinPack, "pack", (dir.path() / "missing").string(),
                          (dir.path() / "x.sk").string()})
                  .exitCode,
              1);
    // Seven bytes that pack did not write, so unpack must reject them and report "cannot unpack"
    // on stderr.
    writeFile(dir.path() / "bad.sk", std::string("\x00\x04\x00\x00xyz", 7));
    const auto result = runProcess(
        {kSkinPack, "unpack", (dir.path() / "bad.sk").string(), (dir.path() / "out").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot unpack"), std::string::npos);
}
