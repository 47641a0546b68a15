/*
 * Exercises the transfer object end to end against local HTTP, HTTPS and FTP servers. Get and Post
 * start a worker that writes the answer to the named file and then posts the given message number
 * to the window, or to a target handed to Post; Finish waits for that worker, after which Status
 * and LastError tell how it ended. The tests cover query encoding, exact body and file bytes, the
 * response limit, failure and cancel paths, teardown with workers still running, address checks
 * and certificate authorities. The provider, window, box recorder, File and MakeTransfer come from
 * the shared ExchangeTest fixture.
 */
#include "services/auto_upgrade.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "exchange_fixture.h"
#include "services/xml_request.h"

namespace orvane::services {
namespace {

using test::ExchangeTest;

// A loopback port with nothing listening on it.
int ClosedPort() {
    // Binding with port 0 in the zeroed address lets the kernel pick a free loopback port;
    // getsockname reads it back, and closing the socket leaves nothing listening there, so a
    // connection to it is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST_F(ExchangeTest, GetSendsTheEnvelopeAsQueryAndSavesThePrivateResponse) {
    if (!StartProvider()) {
        return;
    }
    provider.setAnswer("/login.asp", {200, "<Send><ErrorID>0</ErrorID></Send>"});
    auto transfer = MakeTransfer();
    // Plus, space, ampersand, equals and percent all carry meaning in a query string, so the
    // envelope only arrives unchanged if Get percent-encodes each of them.
    const std::string envelope = "<Send><Main><UserID>a+b c&d=%</UserID></Main></Send>";
    const std::string file = File("login.xml");

    // Get returns the file it will write, and the message number passed here is the one the window
    // later receives.
    EXPECT_EQ(transfer->Get(GetRequestAddress(provider.url("/login.asp"), envelope, "&showagent=1"),
                            file, 1046),
              file);
    ASSERT_TRUE(Finish(*transfer));
    EXPECT_EQ(transfer->Status(), kTransferSucceeded);
    const auto message = window.waitFor(1046, std::chrono::seconds(5));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->wParam, 0u);
    EXPECT_EQ(message->lParam, 0);
    EXPECT_EQ(test::readFile(file), "<Send><ErrorID>0</ErrorID></Send>");
    // The saved answer is readable and writable by its owner only.
    EXPECT_EQ(Mode(file), 0600u);

    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].target.starts_with("/login.asp?strXML=%3CSend%3E"));
    EXPECT_TRUE(requests[0].target.ends_with("&showagent=1"));
    ASSERT_TRUE(requests[0].hasStrXml);
    EXPECT_EQ(requests[0].strXml, envelope);  // the server decodes it back to the same text
}

TEST_F(ExchangeTest, GetWritesEveryByteOfTheAnnouncedLength) {
    if (!StartProvider()) {
        return;
    }
    std::string body;
    // Every byte value from 0 to 249, NUL included, so the file must match the body byte for byte.
    for (int i = 0; i < 250; ++i) {
        body += static_cast<char>(i);
    }
    provider.setAnswer("/big", {200, body});
    auto transfer = MakeTransfer();
    transfer->Get(provider.url("/big"), File("big.bin"), 1048);
    ASSERT_TRUE(Finish(*transfer));
    EXPECT_EQ(transfer->Status(), kTransferSucceeded);
    EXPECT_EQ(test::readFile(File("big.bin")), body);
}

TEST_F(ExchangeTest, ResponseOverTheLimitFailsTheExchange) {
    if (!StartProvider()) {
        return;
    }
    provider.setAnswer("/big", {200, std::string(250, 'x')});
    // The last field is the response limit: with 249 the 250-byte body fails, with 250 it
    // succeeds, so a body exactly at the limit is accepted.
    auto transfer = std::make_unique<CAutoUpgrade>(TransferConfig{&window, &boxes, {}, 249});
    transfer->Get(provider.url("/big"), File("big.bin"), 1048);
    ASSERT_TRUE(Finish(*transfer));
    EXPECT_EQ(transfer->Status(), kTransferFailed);
    transfer = std::make_unique<CAutoUpgrade>(TransferConfig{&window, &boxes, {}, 250});
    transfer->Get(provider.url("/big"), File("big.bin"), 1048);
    ASSERT_TRUE(Finish(*transfer));
    EXPECT_EQ(transfer->Status(), kTransferSucceeded);
}

TEST_F(ExchangeTest, PostSendsTheHeaderLineAndBodyExactly) {
    if (!StartProvider()) {
        return;
    }
    provider.setAnswer("/api/xml.asp", {200, "U2FsdGVk"});
    auto transfer = MakeTransfer();
    platform::RecordingTarget phone_book;
    // A 3000-byte body checks that Post sends the whole body and not a prefix of it.
    const std::string body(3000, 'Q');  // longer than the original 2,047-byte buffer
    transfer->Post(provider.url("/api/xml.asp"), PostHeaders("15551234"), body,
                   File("contact_add.xml"), 1174, &phone_book);
    ASSERT_TRUE(Finish(*transfer));
    EXPECT_EQ(transfer->Status(), kTransferSucceeded);
    // With a target passed to Post, the completion message goes there and not to the fixture's
    // window.
    EXPECT_TRUE(phone_book.waitFor(1174, std::chrono::seconds(5)));
    EXPECT_TRUE(window.messages().empty());  // the named window gets the message
    EXPECT_EQ(test::readFile(File("contact_add.xml")), "U2FsdGVk");

    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/xml.asp");
    // The argument to PostHeaders ends up as the last part of the User-Agent, and Post adds no
    // Content-Type or Expect header of its own.
    EXPECT_EQ(requests[0].header("User-Agent"), "Orvane/b8.0/15551234");
    EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
    EXPECT_FALSE(requests[0].hasHeader("Expect"));
    EXPECT_EQ(requests[0].body, body);
}

TEST_F(ExchangeTest, FailuresEndWithStatusTwoAndStillComplete) {
    if (!StartProvider()) {
        return;
    }
    provider.setAnswer("/error", {500, "<html>error</html>"});
    struct Case {
        const char* name;
        std::string address;
        bool post;
        bool addressBox;
    };
    // Each case starts a fresh transfer and clears the window; every failure must still post its
    // completion message, set a one-line LastError and end as failed.
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    const Case cases[] = {
        {"refused", refused, false, false},
        {"refused post", refused, true, false},
        {"unknown host", "http://no-such-host.invalid/login.asp", false, true},
        {"unknown host post", "http://no-such-host.invalid/api", true, false},
        {"http error", provider.url("/error"), false, false},
        {"http error post", provider.url("/error"), true, false},
    };
    for (const Case& c : cases) {
        window.clear();
        const size_t boxes_before = boxes.shown().size();
        auto transfer = MakeTransfer();
        if (c.post) {
            transfer->Post(c.address, PostHeaders("u"), "<x/>", File("r.xml"), 1176);
        } else {
            transfer->Get(c.address, File("r.xml"), 1046);
        }
        ASSERT_TRUE(Finish(*transfer)) << c.name;
        EXPECT_EQ(transfer->Status(), kTransferFailed) << c.name;
        EXPECT_FALSE(transfer->LastError().empty()) << c.name;
        EXPECT_EQ(transfer->LastError().find('\n'), std::string::npos) << c.name;
        EXPECT_TRUE(window.waitFor(c.post ? 1176 : 1046, std::chrono::seconds(5))) << c.name;
        const auto shown = boxes.shown();
        if (c.addressBox) {
            ASSERT_EQ(shown.size(), boxes_before + 1) << c.name;
            EXPECT_EQ(shown.back().text, "IPAddress not available");
        } else {
            EXPECT_EQ(shown.size(), boxes_before) << c.name;
        }
    }
}

TEST_F(ExchangeTest, CancelledExchangeSetsStatusAndSignalsDoneWithoutMessage) {
    if (!StartProvider()) {
        return;
    }
    provider.setAnswer("/slow", {200, "late", 400});
    auto transfer = MakeTransfer();
    transfer->Get(provider.url("/slow"), File("config.xml"), 1048);
    // Cancelling right after Get still lets the worker end with a succeeded status, but no message
    // is posted and the answer file is removed.
    transfer->SetCancelled(true);
    ASSERT_TRUE(Finish(*transfer));
    EXPECT_EQ(transfer->Status(), kTransferSucceeded);
    EXPECT_FALSE(window.waitFor(1048, std::chrono::milliseconds(200)));
    // No handler will read it, so the file does not stay behind.
    EXPECT_FALSE(std::filesystem::exists(File("config.xml")));
}

TEST_F(ExchangeTest, OwnerGoingAwayStopsAndJoinsItsWorkers) {
    if (!StartProvider()) {
        return;
    }
    provider.setAnswer("/stalled", {200, "never read", 10000});
    auto transfer = MakeTransfer();
    transfer->Get(provider.url("/stalled"), File("a.xml"), 1046);
    transfer->Get(provider.url("/stalled"), File("b.xml"), 1046);
    // Two Gets share one transfer and both are still waiting on the stalled answer; resetting the
    // owner must stop and join them within 8 seconds and post nothing.
    EXPECT_EQ(transfer->Status(), kTransferRunning);
    const auto start = std::chrono::steady_clock::now();
    transfer.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_TRUE(window.messages().empty());
}

TEST_F(ExchangeTest, AddressWithoutSchemeStartsNothing) {
    auto transfer = MakeTransfer();
    // A missing scheme, an unknown one, or ftp given to Post returns an empty string and starts no
    // worker, so WaitDone has nothing to signal.
    EXPECT_EQ(transfer->Get("127.0.0.1/login.asp", File("x.xml"), 1046), "");
    EXPECT_EQ(transfer->Get("gopher://h/x", File("x.xml"), 1046), "");
    EXPECT_EQ(transfer->Post("ftp://h/x", "", "", File("x.xml"), 1151), "");
    EXPECT_EQ(transfer->Status(), kTransferNeverStarted);
    EXPECT_FALSE(transfer->WaitDone(std::chrono::milliseconds(10)));
}

TEST_F(ExchangeTest, UntrustedCertificateIsRefusedUnlessItsAuthorityIsConfigured) {
    if (!StartProvider(true)) {
        return;
    }
    provider.setAnswer("/login.asp", {200, "<ErrorID>0</ErrorID>"});

    // Without the provider's certificate both Get and Post fail before any request reaches the
    // server; given the certificate file through MakeTransfer, both succeed.
    auto untrusting = MakeTransfer();
    untrusting->Get(provider.url("/login.asp"), File("get.xml"), 1046);
    ASSERT_TRUE(Finish(*untrusting));
    EXPECT_EQ(untrusting->Status(), kTransferFailed);
    untrusting->Post(provider.url("/login.asp"), PostHeaders("u"), "b", File("post.xml"), 1151);
    ASSERT_TRUE(Finish(*untrusting));
    EXPECT_EQ(untrusting->Status(), kTransferFailed);
    EXPECT_TRUE(provider.requests().empty());  // nothing reached the untrusted server

    auto configured = MakeTransfer(provider.certificateFile());
    configured->Get(provider.url("/login.asp"), File("get.xml"), 1046);
    ASSERT_TRUE(Finish(*configured));
    EXPECT_EQ(configured->Status(), kTransferSucceeded);
    EXPECT_EQ(test::readFile(File("get.xml")), "<ErrorID>0</ErrorID>");
    configured->Post(provider.url("/login.asp"), PostHeaders("u"), "b", File("post.xml"), 1151);
    ASSERT_TRUE(Finish(*configured));
    EXPECT_EQ(configured->Status(), kTransferSucceeded);
    EXPECT_EQ(provider.requests().size(), 2u);
}

TEST_F(ExchangeTest, FtpDownloadCopiesTheRemoteFile) {
    test::TempDir root;
    std::string content;
    // 5000 bytes of i*7 wrapped into a char, then a mix of CR and LF bytes, so any line-ending
    // translation during the transfer would change the copy.
    for (int i = 0; i < 5000; ++i) {
        content += static_cast<char>(i * 7);
    }
    content += "\r\n\n\r";
    test::writeFile(root.path() / "tone.wav", content);
    test::ServerProcess ftp;
    if (!ftp.start({test::systemPython(),
                    std::string(ORVANE_SOURCE_DIR) + "/tests/support/ftp_stand_in.py", "--root",
                    root.path().string()})) {
        GTEST_SKIP() << "FTP server on loopback not available: " << ftp.error();
    }
    auto transfer = MakeTransfer();
    const std::string address = "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/tone.wav";
    EXPECT_EQ(transfer->Get(address, File("tone.wav"), 1152), File("tone.wav"));
    ASSERT_TRUE(Finish(*transfer));
    EXPECT_EQ(transfer->Status(), kTransferSucceeded) << transfer->LastError();
    EXPECT_EQ(test::readFile(File("tone.wav")), content);
    EXPECT_TRUE(window.waitFor(1152, std::chrono::seconds(5)));

    // The same transfer is reused for a remote file that does not exist, which ends as failed.
    transfer->Get("ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/absent.wav", File("x"), 1152);
    ASSERT_TRUE(Finish(*transfer));
    EXPECT_EQ(transfer->Status(), kTransferFailed);
}

}  // namespace
}  // namespace orvane::services
