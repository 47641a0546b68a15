// `cmake --install` into a temporary prefix gives a program that runs from there alone: the
// installed programs run in a mount namespace where the source and build trees are hidden,
// read their assets from <prefix>/share/orvane and write only to the user's folders.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "unit/skin_widgets/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every file below the folder, relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
    // Directories count as entries too, so a new empty folder below the prefix also changes the
    // set that the tests compare before and after a run.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files.insert(fs::relative(entry.path(), folder).string());
    }
    return files;
}

// True when a window of the program (class "orvane") of at least 150 x 150 pixels is viewable.
bool ProgramWindowShown(const std::string& display) {
    const auto tree =
        orvane::test::runProcess({"xwininfo", "-root", "-tree"}, {{"DISPLAY", display}});
    // Group 1 is the window id, groups 2 and 3 are the width and height. For example, a tree line
    // `0x400007 "x": ("orvane" "orvane")  800x600+0+0` gives 0x400007, 800 and 600.
    static const std::regex window(R"re((0x[0-9a-f]+) .*\("orvane" "orvane"\)\s+(\d+)x(\d+))re");
    for (auto it = std::sregex_iterator(tree.out.begin(), tree.out.end(), window);
         it != std::sregex_iterator(); ++it) {
        // Windows under 150 pixels on either side are passed over. For example, 800x10 is skipped
        // because 10 < 150.
        if (std::stoi((*it)[2]) < 150 || std::stoi((*it)[3]) < 150) {
            continue;
        }
        // The tree also lists windows that are not mapped, so each candidate's id is queried again
        // and only a Map State of IsViewable counts.
        const auto info =
            orvane::test::runProcess({"xwininfo", "-id", (*it)[1]}, {{"DISPLAY", display}});
        if (info.out.find("Map State: IsViewable") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class InstallTest : public ::testing::Test {
  protected:
    // The install runs once for the whole suite into a shared temporary prefix. Its result and log
    // are kept so that each test's SetUp can fail with the log attached.
    static void SetUpTestSuite() {
        dir_ = new orvane::test::TempDir;
        const std::string log = (dir_->path() / "install.log").string();
        installed_ =
            orvane::test::RunCommand(
                {"cmake", "--install", ORVANE_BINARY_DIR, "--prefix", Prefix().string()}, log) == 0;
        installLog_ = orvane::test::readFile(log);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        // This check comes before the root and unshare checks, so a broken install fails the tests
        // even on machines where they would otherwise be skipped.
        ASSERT_TRUE(installed_) << installLog_;
        if (::geteuid() != 0) {
            GTEST_SKIP() << "hiding the source and build trees needs root (a mount namespace)";
        }
        if (!orvane::test::ProgramInPath("unshare")) {
            GTEST_SKIP() << "unshare (util-linux) is needed";
        }
        // Home lives in the suite-wide folder, so config written by one test is still there for
        // the tests that follow.
        fs::create_directories(Home());
    }

    static fs::path Prefix() { return dir_->path() / "prefix"; }
    static fs::path Home() { return dir_->path() / "home"; }
    // The XDG base directory spec expects the runtime directory to be owned by the user with mode
    // 0700, which owner_all gives.
    static void MakeRuntimeDir() {
        fs::create_directories(Home() / "run");
        fs::permissions(Home() / "run", fs::perms::owner_all);
    }

    // The command line that runs argv in a mount namespace hiding the source and build trees,
    // with only the user's own environment (and the display, when given).
    static std::vector<std::string> Isolated(const std::vector<std::string>& argv,
                                             const std::string& display = {}) {
        // `env -i` drops everything the test process inherited, so the program sees only these
        // variables and the isolated user's folders.
        std::vector<std::string> command = {"env", "-i", "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                            "XDG_RUNTIME_DIR=" + (Home() / "run").string()};
        for (const auto& [name, value] : orvane::test::isolatedUserEnvironment(Home().string())) {
            command.push_back(name + "=" + value);
        }
        if (!display.empty()) {
            command.push_back("DISPLAY=" + display);
        }
        // After `sh -c`, "sh" becomes $0, the source tree $1 and the build tree $2. A tmpfs is
        // mounted over each one that exists. If the source tree's CMakeLists.txt is still visible,
        // the script exits with 99 instead of running the program unhidden. `cd /` keeps relative
        // paths out of both trees, and `shift 2` leaves only argv in "$@".
        const std::string hide =
            "for d in \"$1\" \"$2\"; do [ -d \"$d\" ] && mount -t tmpfs tmpfs \"$d\"; done; "
            "[ ! -e \"$1/CMakeLists.txt\" ] || exit 99; cd / && shift 2 && exec \"$@\"";
        // Private propagation keeps the tmpfs mounts inside the new namespace, so the host's view
        // of the trees is untouched.
        command.insert(command.end(), {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                       hide, "sh", ORVANE_SOURCE_DIR, ORVANE_BINARY_DIR});
        command.insert(command.end(), argv.begin(), argv.end());
        return command;
    }

    // Runs an installed program to its end; its exit code, output in `output`.
    static int Run(const std::vector<std::string>& argv, std::string* output) {
        // Each run sees a runtime directory with the right permissions. The old log is removed so
        // that output from an earlier run is never read back.
        MakeRuntimeDir();
        const fs::path log = dir_->path() / "run.log";
        fs::remove(log);
        const int code = orvane::test::RunCommand(Isolated(argv), log.string());
        *output = orvane::test::readFile(log);
        return code;
    }

    static inline orvane::test::TempDir* dir_ = nullptr;
    static inline bool installed_ = false;
    static inline std::string installLog_;
};

TEST_F(InstallTest, PrefixHoldsProgramsLibrariesAssetsDesktopEntryAndIcon) {
    for (const char* file :
         {"bin/orvane", "bin/orvane-console", "bin/pemba-call", "bin/orvane-ringtone-convert",
          "lib/orvane/libmediaengine.so", "lib/orvane/libpemba.so", "share/orvane/defaults.reg",
          "share/orvane/skins/skin.sk", "share/orvane/skins/language.leg",
          "share/applications/orvane.desktop", "share/applications/pemba-call.desktop",
          "share/icons/hicolor/scalable/apps/orvane.svg"}) {
        // Each listed path must be a regular file. A directory or a missing file under that name
        // fails with the path shown.
        EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
    }
    const std::string entry =
        orvane::test::readFile(Prefix() / "share/applications/orvane.desktop");
    // The newlines on both sides make the search match a whole line, so `Exec=orvane %u` with
    // anything before or after it on the line does not count.
    EXPECT_NE(entry.find("\nExec=orvane %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=orvane\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/tel;x-scheme-handler/callto;\n"),
              std::string::npos)
        << entry;
}

TEST_F(InstallTest, ConsoleRunsFromThePrefixAndReadsTheShippedProfile) {
    std::string output;
    ASSERT_EQ(Run({(Prefix() / "bin/orvane-console").string(), "--version"}, &output), 0) << output;
    // `rfind` at position 0 checks that the output starts with the program's name.
    EXPECT_EQ(output.rfind("orvane-console ", 0), 0u) << output;

    // The snapshot is taken after `--version` has run, so only files written by `--show-settings`
    // show up as a difference.
    const auto before = FilesBelow(Prefix());
    ASSERT_EQ(Run({(Prefix() / "bin/orvane-console").string(), "--show-settings"}, &output), 0)
        << output;
    // The profile comes out of the installed skin container, the proxy port from the
    // installed defaults.
    EXPECT_NE(output.find("\nBROWSEINFO.xml_url=http://127.0.0.1:18080/xml\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("\nsipProxyPort=5070\n"), std::string::npos) << output;
    EXPECT_EQ(FilesBelow(Prefix()), before) << "the console wrote below the prefix";
    // The first run writes the user's registry under Home's config folder, not below the prefix.
    EXPECT_TRUE(fs::exists(Home() / "config/orvane/registry/HKEY_CURRENT_USER.reg"));
}

TEST_F(InstallTest, SoftphoneShowsItsWindowAndRegistersClickToCallOnFirstRun) {
    if (!orvane::test::ProgramInPath("Xvfb") || !orvane::test::ProgramInPath("xwininfo")) {
        GTEST_SKIP() << "Xvfb and xwininfo (x11-utils) are needed";
    }
    orvane::test::XvfbServer x;
    ASSERT_TRUE(x.running());
    MakeRuntimeDir();
    const auto before = FilesBelow(Prefix());
    // The softphone runs in the background while the test keeps polling, and its output goes to
    // orvane.log.
    const pid_t phone =
        orvane::test::SpawnProcess(Isolated({(Prefix() / "bin/orvane").string()}, x.display()),
                                   (dir_->path() / "orvane.log").string());
    ASSERT_GT(phone, 0);
    bool shown = false;
    // The loop polls every 100 ms, at most 150 times, so the window has about 15 seconds to
    // appear.
    for (int i = 0; i < 150 && !shown; ++i) {
        std::this_thread::sleep_for(100ms);
        shown = ProgramWindowShown(x.display());
    }
    EXPECT_TRUE(shown) << orvane::test::readFile(dir_->path() / "orvane.log");

    // A link for the running copy is handed over as the click-to-call datagram.
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The test takes the loopback UDP port 65123 itself and receives the datagram that a second
    // start of the program sends there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(65123);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listening =
        ::bind(control, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // If the port is taken, the hand-over is not checked. The registry and prefix checks below
    // still run before the test is marked skipped.
    if (listening) {
        std::string output;
        EXPECT_EQ(Run({(Prefix() / "bin/orvane").string(), "tel:+1-800-555-0100"}, &output), 0)
            << output;
        // A 5-second receive timeout keeps recvfrom from blocking forever. If nothing arrives, n
        // is not positive and the assertion fails.
        timeval wait{5, 0};
        ::setsockopt(control, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char datagram[256];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(control, datagram, sizeof datagram, 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        ASSERT_GT(n, 0) << output;
        // The link `tel:+1-800-555-0100` arrives without its scheme and dashes as `+18005550100`.
        EXPECT_EQ(std::string(datagram, static_cast<size_t>(n)), "+18005550100");
        EXPECT_EQ(ntohs(from.sin_port), 65001);
    }
    ::close(control);
    // The softphone is stopped before its class registry is read and the prefix is listed again.
    orvane::test::StopProcess(phone);

    const std::string classes =
        orvane::test::readFile(Home() / "config/orvane/registry/HKEY_CLASSES_ROOT.reg");
    // The registry must name libpemba.so by its installed path inside the prefix.
    EXPECT_NE(classes.find((Prefix() / "lib/orvane/libpemba.so").string()), std::string::npos)
        << classes;
    EXPECT_EQ(FilesBelow(Prefix()), before) << "the softphone wrote below the prefix";
    // The skip comes last, so a taken port still reports every other check.
    if (!listening) {
        GTEST_SKIP() << "port 65123 is taken: the hand-over of a link was not checked";
    }
}

}  // namespace
