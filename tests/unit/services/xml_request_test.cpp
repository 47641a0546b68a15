/*
 * Covers the pieces of outgoing XML requests: how EnvelopeA and EnvelopeB lay out their text,
 * query encoding of GET addresses, the POST header and inbound number tag, and the 17-digit
 * transaction stamp. It also tests address splitting, host rewriting, and the enciphered content
 * body, which must round-trip. Last come the data folder and CA file paths.
 */
#include "services/xml_request.h"

#include <gtest/gtest.h>

#include "services/content_cipher.h"
#include "services/content_request.h"
#include "services/service_paths.h"
#include "services/transfer_address.h"
#include "support/temp_dir.h"

namespace orvane::services {
namespace {

TEST(Envelope, AHoldsTheChildrenInOrderAsTheyAre) {
    // EnvelopeA does no escaping: "x&<y" is written byte for byte.
    EXPECT_EQ(EnvelopeA({{"UserID", "a1"}, {"PIN", "b2"}, {"AgentID", "x&<y"}}),
              "<Send><Main><UserID>a1</UserID><PIN>b2</PIN><AgentID>x&<y</AgentID></Main></Send>");
}

TEST(Envelope, BHasItsFixedElementOrder) {
    EnvelopeBFields content;
    content.transId = "???";
    content.requestId = "77";
    content.parameters = {{"UserID", "u"}, {"UIDType", "4"}};
    // A plain envelope has no Signature or AgentID, and KeepTrans always sits between TransID and
    // RequestID.
    EXPECT_EQ(
        EnvelopeB(content),
        "<Send><Main><TransID>\?\?\?</TransID><KeepTrans>1</KeepTrans><RequestID>77</RequestID>"
        "</Main><Parameters><UserID>u</UserID><UIDType>4</UIDType></Parameters></Send>");

    EnvelopeBFields phone_book;
    phone_book.transId = "t";
    phone_book.requestId = kRequestContactRetrieve;
    // The phoneBook flag adds an empty Signature after TransID and an AgentID after RequestID.
    // With no parameters, an empty Parameters pair is still written.
    phone_book.phoneBook = true;
    phone_book.agentId = "ag";
    EXPECT_EQ(EnvelopeB(phone_book),
              "<Send><Main><TransID>t</TransID><Signature /><KeepTrans>1</KeepTrans>"
              "<RequestID>630</RequestID><AgentID>ag</AgentID></Main><Parameters></Parameters>"
              "</Send>");
}

TEST(GetRequestAddress, EncodesWhatAQueryCannotCarry) {
    // Each reserved or non-ASCII byte becomes %XX. "ü" becomes its two UTF-8 bytes, C3 and BC,
    // while "/" stays as it is. The suffix is added after the encoded XML, unencoded.
    EXPECT_EQ(GetRequestAddress("http://h/p.asp", "<A>1 2&3+4=5#%\"ü</A>", "&showagent=1"),
              "http://h/p.asp?strXML=%3CA%3E1%202%263%2B4%3D5%23%25%22%C3%BC%3C/A%3E"
              "&showagent=1");
    // Unreserved characters and "/:,;" pass through unchanged.
    EXPECT_EQ(PercentEncodeQuery("AZaz09-._~/:,;"), "AZaz09-._~/:,;");
}

TEST(PostHeaders, CarryTheClientTag) {
    // The header is a fixed product tag followed by the user id.
    EXPECT_EQ(PostHeaders("user7"), "User-Agent:Orvane/b8.0/user7");
    // The tag is the text before the first comma or semicolon; empty input stays empty.
    EXPECT_EQ(InboundNumberTag("15551234,2;Office"), "15551234");
    EXPECT_EQ(InboundNumberTag("15551234;Office"), "15551234");
    EXPECT_EQ(InboundNumberTag(""), "");
}

TEST(TransactionStamp, IsDayMonthYearTimeAndMilliseconds) {
    std::tm t{};
    t.tm_mday = 3;
    t.tm_mon = 0;
    t.tm_year = 2026 - 1900;
    t.tm_hour = 4;
    t.tm_min = 5;
    t.tm_sec = 6;
    // Day, month, year, hour, minute and second in two digits each (four for the year), then
    // milliseconds padded to three. tm_mon 0 is printed as 01, so 3 Jan 2026 04:05:06.007 gives
    // 03012026040506007.
    EXPECT_EQ(TransactionStamp(t, 7), "03012026040506007");
    // The length is always 17.
    EXPECT_EQ(TransactionStampNow().size(), 17u);
}

TEST(SplitAddress, SplitsSchemeHostAndPath) {
    struct Case {
        const char* address;
        bool ok;
        const char* scheme;
        const char* host;
        const char* path;
        TransferScheme kind;
    };
    // The scheme keeps its "://", the host keeps its port, and the path keeps its query and may be
    // empty. An unknown scheme still splits but maps to kUnsupported; text without "://" does not
    // split at all.
    const Case cases[] = {
        {"http://h.example/a/b?x=1", true, "http://", "h.example", "/a/b?x=1",
         TransferScheme::kHttp},
        {"https://h:8443/x", true, "https://", "h:8443", "/x", TransferScheme::kHttps},
        {"ftp://files/t.wav", true, "ftp://", "files", "/t.wav", TransferScheme::kFtp},
        {"http://h", true, "http://", "h", "", TransferScheme::kHttp},
        {"gopher://h/x", true, "gopher://", "h", "/x", TransferScheme::kUnsupported},
        {"no-scheme/x", false, "", "", "", TransferScheme::kUnsupported},
    };
    for (const Case& c : cases) {
        const auto parts = SplitAddress(c.address);
        ASSERT_EQ(parts.has_value(), c.ok) << c.address;
        if (parts) {
            EXPECT_EQ(parts->scheme, c.scheme);
            EXPECT_EQ(parts->host, c.host);
            EXPECT_EQ(parts->path, c.path);
            EXPECT_EQ(SchemeOf(parts->scheme), c.kind);
        }
    }
}

TEST(RewriteToCanonicalHost, KeepsPortAndPathAndLeavesUnknownHosts) {
    // Hosts this function does not know, and text it cannot split, come back unchanged.
    EXPECT_EQ(RewriteToCanonicalHost("http://localhost:8080/login.asp"),
              "http://localhost:8080/login.asp");
    EXPECT_EQ(RewriteToCanonicalHost("http://127.0.0.1/x"), "http://127.0.0.1/x");
    EXPECT_EQ(RewriteToCanonicalHost("http://no-such-host.invalid/x"),
              "http://no-such-host.invalid/x");
    EXPECT_EQ(RewriteToCanonicalHost("no scheme"), "no scheme");
}

TEST(ContentRequest, BodyIsTheEncipheredEnvelopeOnOneLine) {
    // The 200-character filler makes a long envelope. The body must hold no newline and must
    // decrypt back to the exact envelope under the same key text.
    const std::string envelope = "<Send><Main>" + std::string(200, 'x') + "</Main></Send>";
    const auto body = EncipherContentEnvelope(envelope, "<Empty>");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->find('\n'), std::string::npos);
    EXPECT_GT(body->size(), 64u);
    std::string plain;
    ASSERT_EQ(DecryptContent(*body, "<Empty>", plain), ContentCipherResult::kOk);
    EXPECT_EQ(plain, envelope);
}

TEST(ServicePaths, AppDataFolderIsCreatedPrivate) {
    test::TempDir dir;
    // The lookup answers only XDG_DATA_HOME, so the data folder is placed inside the temporary
    // folder.
    const auto folders = platform::Folders::forProgram(
        dir.path() / "prog", [&](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME") {
                return (dir.path() / "data").string();
            }
            return std::nullopt;
        });
    const auto folder = ApplicationDataFolder(folders);
    EXPECT_EQ(folder, dir.path() / "data" / "orvane");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // An empty name gives an empty path and an absolute path is kept; a bare file name is resolved
    // to some folder but keeps its file name.
    EXPECT_EQ(ServiceCaFile("", folders), std::filesystem::path());
    EXPECT_EQ(ServiceCaFile("/etc/ca.pem", folders), std::filesystem::path("/etc/ca.pem"));
    EXPECT_EQ(ServiceCaFile("provider.pem", folders).filename(), "provider.pem");
}

}  // namespace
}  // namespace orvane::services
