#pragma once
// A transfer component wired to recording targets, with the provider stand-in on loopback.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/message_box.h"
#include "platform/message_target.h"
#include "services/auto_upgrade.h"
#include "support/provider_stand_in.h"
#include "support/temp_dir.h"

namespace orvane::test {

class ExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Loopback servers are reached directly, whatever proxy the environment names.
        for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy",
                                 "HTTP_PROXY", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
    }

    // Starts the stand-in; false when the test cannot go on (skipped when a tool is missing,
    // failed when the server does not start).
    bool StartProvider(bool tls = false) {
        if (!HaveProgram(test::systemPython()) || (tls && !HaveProgram("openssl"))) {
            [tls] {
                GTEST_SKIP() << "the provider stand-in needs python3"
                             << (tls ? " and openssl" : "");
            }();
            return false;
        }
        if (!provider.start(tls)) {
            ADD_FAILURE() << "provider stand-in did not start: " << provider.error();
            return false;
        }
        return true;
    }

    static bool HaveProgram(const std::string& name) {
        return test::runProcess({"sh", "-c", "command -v " + test::shellQuote(name)}).exitCode == 0;
    }

    std::unique_ptr<services::CAutoUpgrade> MakeTransfer(std::filesystem::path ca_file = {}) {
        return std::make_unique<services::CAutoUpgrade>(
            services::TransferConfig{&window, &boxes, std::move(ca_file)});
    }

    std::string File(const std::string& name) const { return (dir.path() / name).string(); }

    static unsigned Mode(const std::string& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_mode & 0777;
    }

    // Waits for the exchange's end; every wait is bounded.
    static bool Finish(const services::CAutoUpgrade& transfer) {
        return transfer.WaitDone(std::chrono::seconds(20));
    }

    TempDir dir;
    platform::RecordingTarget window;
    platform::RecordingMessageBox boxes;
    ProviderStandIn provider;
};

}  // namespace orvane::test
