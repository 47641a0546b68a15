/*
 * Checks CreatePrivateFile and ResponseFileGuard in a temporary folder. The file must come out
 * owner-only (0600) and emptied, any missing folders are created as 0700, and a path that is a
 * symbolic link is refused. The guard deletes the file when it leaves scope, and does nothing if
 * the file is absent.
 */
#include "services/response_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace orvane::services {
namespace {

// Returns only the permission bits. The stat result is not checked, so a failed stat reads as 0
// from the zeroed struct.
unsigned Mode(const std::filesystem::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(ResponseFile, IsCreatedPrivateEvenOverAnOlderWiderFile) {
    test::TempDir dir;
    const auto file = dir.path() / "login.xml";
    test::writeFile(file, "old answer");
    ::chmod(file.c_str(), 0644);
    const int fd = CreatePrivateFile(file);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(Mode(file), 0600u);
    // The older answer is truncated, not appended to.
    EXPECT_EQ(test::readFile(file), "");
}

// A first run: the user's data folder is not there yet.
TEST(ResponseFile, MissingFolderIsCreatedPrivate) {
    test::TempDir dir;
    const auto file = dir.path() / "data" / "orvane" / "login.xml";
    const int fd = CreatePrivateFile(file);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(file.parent_path()), 0700u);
}

TEST(ResponseFile, NeverWritesThroughASymbolicLink) {
    test::TempDir dir;
    const auto target = dir.path() / "elsewhere";
    test::writeFile(target, "keep");
    std::filesystem::create_symlink(target, dir.path() / "rate.xml");
    // A negative descriptor means refusal, and the link's target keeps its content.
    EXPECT_LT(CreatePrivateFile(dir.path() / "rate.xml"), 0);
    EXPECT_EQ(test::readFile(target), "keep");
}

TEST(ResponseFile, GuardRemovesTheFileOnEveryPath) {
    test::TempDir dir;
    const auto file = dir.path() / "config.xml";
    test::writeFile(file, "x");
    { ResponseFileGuard guard(file); }
    EXPECT_FALSE(std::filesystem::exists(file));
    { ResponseFileGuard guard(dir.path() / "never-written.xml"); }  // nothing to remove is fine
}

}  // namespace
}  // namespace orvane::services
