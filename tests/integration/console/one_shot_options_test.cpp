/*
 * Runs orvane-console once with one-shot options in an isolated home and checks its exit codes,
 * the number of lines it prints and the settings it shows. Each test gets a fresh TempDir, so the
 * registry file under config/orvane/registry is absent unless the test writes one. run puts the
 * console binary in front of the given arguments.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/run_process.h"
#include "support/temp_dir.h"

using orvane::test::runProcess;

namespace {

class ConsoleOneShot : public ::testing::Test {
  protected:
    orvane::test::ProcessResult run(const std::vector<std::string>& args) {
        std::vector<std::string> argv{ORVANE_CONSOLE};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto& d = home_.path();
        return runProcess(argv, orvane::test::isolatedUserEnvironment(d.string()));
    }
    orvane::test::TempDir home_;
};

}  // namespace

TEST_F(ConsoleOneShot, VersionPrintsOneLine) {
    auto r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.starts_with("orvane-console ")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(ConsoleOneShot, BadArgumentsExitWithTwoAndOneLine) {
    // The cases are an unknown option and known options followed by a stray argument, and each
    // must exit with 2 and print exactly one error line.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--no-such-option"}, {"--version", "extra"}, {"--show-settings", "x"}}) {
        auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(ConsoleOneShot, ShowSettingsPrintsSortedDefaultsOnAFreshAccount) {
    auto r = run({"--show-settings"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        ASSERT_NE(line.find('='), std::string::npos) << line;
        lines.push_back(line);
    }
    // Whole lines are compared, so the order follows the key text before '='.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("md=4957"));
    EXPECT_TRUE(has("vpnDestPort=9050"));
    EXPECT_TRUE(has("SETTINGS.login_XML=y"));
    // Showing settings on a fresh account also writes the registry file.
    EXPECT_TRUE(
        std::filesystem::exists(home_.path() / "config/orvane/registry/HKEY_CURRENT_USER.reg"));
}

TEST_F(ConsoleOneShot, DamagedSettingsAreReportedAndKept) {
    const auto dir = home_.path() / "config/orvane/registry";
    std::filesystem::create_directories(dir);
    // For an unreadable file the console must still print the defaults, say "damaged" on stderr,
    // and leave a file in the directory whose name contains ".damaged-".
    orvane::test::writeFile(dir / "HKEY_CURRENT_USER.reg", "\x01\x02garbage");
    auto r = run({"--show-settings"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("md=4957"), std::string::npos);
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        kept |= e.path().string().find(".damaged-") != std::string::npos;
    }
    EXPECT_TRUE(kept);
    auto again = run({"--show-settings"});
    // A second run must not report the damage again.
    EXPECT_EQ(again.err.find("damaged"), std::string::npos) << "reported once";
}
