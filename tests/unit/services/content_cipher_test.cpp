/*
 * Tests the content cipher. EncryptContent and DecryptContent write and read the salted,
 * Base64-wrapped text of `openssl enc -aes-128-cbc -a -md md5 -k`. When the openssl program is
 * installed, round trips are checked against it in both directions over samples of several sizes
 * and pass phrases. Other tests check the line layout, that the salt is random, and the error code
 * for each kind of bad input, and that the Base64 line helpers round trip.
 */
#include "services/content_cipher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/base64_text.h"
#include "support/temp_dir.h"

namespace orvane::services {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

const char* kOpenssl = "/usr/bin/openssl";

// Runs a program with its output and errors discarded; its exit status, or nothing when it
// could not run or had to be killed after 30 seconds.
std::optional<int> RunProgram(const std::vector<std::string>& args) {
    // The argv pointers point into args, so they stay valid only while args is alive, which covers
    // the exec.
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return std::nullopt;
    }
    // In the child, output and errors go to /dev/null. If execv fails the child leaves with
    // _exit(127) rather than returning into the test process.
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // Polls without blocking every 10 ms. After 30 s the child is killed and then reaped with a
    // blocking wait.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal gives no status.
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

class OpensslInterop : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tests in this fixture are skipped, not failed, when the program is not executable at
        // that path.
        if (access(kOpenssl, X_OK) != 0) {
            GTEST_SKIP() << "the openssl program is not installed at " << kOpenssl;
        }
    }

    // openssl enc with the content cipher's options, over in.txt into out.txt.
    std::optional<int> OpensslEnc(bool decrypt, const std::string& pass_phrase) {
        // These flags select AES-128-CBC, Base64 lines and an MD5 key derived from the pass
        // phrase, matching the content cipher.
        std::vector<std::string> args = {kOpenssl, "enc",         "-aes-128-cbc", "-a",
                                         "-md",    "md5",         "-k",           pass_phrase,
                                         "-in",    in().string(), "-out",         out().string()};
        if (decrypt) {
            args.push_back("-d");
        }
        return RunProgram(args);
    }
    std::filesystem::path in() const { return dir_.path() / "in.txt"; }
    std::filesystem::path out() const { return dir_.path() / "out.txt"; }

    TempDir dir_;
};

struct Sample {
    const char* what;
    std::string plain;
    std::string pass_phrase;
};

// The 1000 computed bytes make Base64 output of many lines. The 15- and 16-byte samples sit on
// either side of the 16-byte block size.
std::vector<Sample> Samples() {
    std::string binary;
    for (int i = 0; i < 1000; ++i) {
        binary.push_back(static_cast<char>(i * 7 % 256));
    }
    return {
        {"empty text", "", "key"},
        {"one block less one", std::string(15, 'a'), "key"},
        {"exactly one block", std::string(16, 'a'), "key"},
        {"envelope", "<?xml version=\"1.0\"?><Request><UserID>4711</UserID></Request>",
         std::string(kNoContentKey)},
        {"many lines of Base64", binary, "s3cr3t pass phrase"},
        {"empty pass phrase", "content", ""},
        {"UTF-8 pass phrase", "Grüße", "Schlüssel"},
    };
}

TEST_F(OpensslInterop, OpensslDecryptsWhatWeEncrypt) {
    for (const Sample& s : Samples()) {
        std::string base64;
        ASSERT_EQ(EncryptContent(s.plain, s.pass_phrase, base64), ContentCipherResult::kOk);
        writeFile(in(), base64);
        EXPECT_EQ(OpensslEnc(true, s.pass_phrase), 0) << s.what;
        EXPECT_EQ(readFile(out()), s.plain) << s.what;
    }
}

TEST_F(OpensslInterop, WeDecryptWhatOpensslEncrypts) {
    for (const Sample& s : Samples()) {
        writeFile(in(), s.plain);
        ASSERT_EQ(OpensslEnc(false, s.pass_phrase), 0) << s.what;
        const std::string base64 = readFile(out());
        std::string plain;
        EXPECT_EQ(DecryptContent(base64, s.pass_phrase, plain), ContentCipherResult::kOk) << s.what;
        EXPECT_EQ(plain, s.plain) << s.what;
        // The same text without its final line feed, and with CR LF line ends.
        std::string trimmed = base64.substr(0, base64.size() - 1);
        EXPECT_EQ(DecryptContent(trimmed, s.pass_phrase, plain), ContentCipherResult::kOk);
        EXPECT_EQ(plain, s.plain) << s.what;
        std::string crlf;
        for (char c : base64) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        EXPECT_EQ(DecryptContent(crlf, s.pass_phrase, plain), ContentCipherResult::kOk);
        EXPECT_EQ(plain, s.plain) << s.what;
    }
}

TEST(ContentCipher, WritesSaltedBase64InLinesOf64) {
    std::string base64;
    ASSERT_EQ(EncryptContent(std::string(500, 'x'), "key", base64), ContentCipherResult::kOk);
    ASSERT_TRUE(base64.starts_with("U2FsdGVkX1"));  // "Salted__"
    ASSERT_TRUE(base64.ends_with('\n'));
    std::size_t start = 0;
    // Every line but the last is exactly 64 characters; the last may be shorter but is still ended
    // by a line feed.
    while (start < base64.size()) {
        const std::size_t end = base64.find('\n', start);
        const std::size_t length = end - start;
        EXPECT_TRUE(length == 64 || end + 1 == base64.size()) << length;
        EXPECT_LE(length, 64u);
        start = end + 1;
    }
    // The salt is random: the same text never gives the same cipher text twice.
    std::string again;
    ASSERT_EQ(EncryptContent(std::string(500, 'x'), "key", again), ContentCipherResult::kOk);
    EXPECT_NE(base64, again);
}

TEST(ContentCipher, RejectsBadInputWithAnErrorCode) {
    std::string good;
    ASSERT_EQ(EncryptContent("some content", "key", good), ContentCipherResult::kOk);
    // The decoded raw bytes start with the 16-byte header and salt that the cases below cut into.
    const std::string raw = *DecodeBase64Lines(good);
    struct Case {
        const char* what;
        std::string input;
        const char* pass_phrase;
        ContentCipherResult expected;
    };
    // A 12-byte "Salted__1234" has no room for a full salt and counts as not salted. Header and
    // salt with no data, data cut 3 bytes short of a block, or the wrong pass phrase all give
    // kBadCiphertext.
    const Case cases[] = {
        {"empty input", "", "key", ContentCipherResult::kNotSalted},
        {"not Base64", "<html>error</html>\n", "key", ContentCipherResult::kNotBase64},
        {"length not a multiple of four", good.substr(0, good.size() - 2), "key",
         ContentCipherResult::kNotBase64},
        {"padding in the middle", "QQ==QUFB\n", "key", ContentCipherResult::kNotBase64},
        {"no salt header", EncodeBase64Lines("Plain old bytes, not salted at all"), "key",
         ContentCipherResult::kNotSalted},
        {"header without salt", EncodeBase64Lines("Salted__1234"), "key",
         ContentCipherResult::kNotSalted},
        {"header and salt only", EncodeBase64Lines(raw.substr(0, 16)), "key",
         ContentCipherResult::kBadCiphertext},
        {"cut inside a block", EncodeBase64Lines(raw.substr(0, raw.size() - 3)), "key",
         ContentCipherResult::kBadCiphertext},
        {"wrong pass phrase", good, "other", ContentCipherResult::kBadCiphertext},
    };
    for (const Case& c : cases) {
        // The output starts non-empty, so each failure must also clear it.
        std::string plain = "left over";
        EXPECT_EQ(DecryptContent(c.input, c.pass_phrase, plain), c.expected) << c.what;
        EXPECT_EQ(plain, "") << c.what;
    }
}

TEST(Base64Lines, RoundTripsEveryRemainder) {
    // Lengths 0 to 199 cover every remainder mod 3 and output that runs over more than one line.
    for (std::size_t n = 0; n < 200; ++n) {
        std::string bytes;
        for (std::size_t i = 0; i < n; ++i) {
            bytes.push_back(static_cast<char>(i * 131 + n));
        }
        const auto back = DecodeBase64Lines(EncodeBase64Lines(bytes));
        ASSERT_TRUE(back.has_value()) << n;
        EXPECT_EQ(*back, bytes) << n;
    }
    // Three bytes give four characters with no padding, two bytes give one '=', and empty input
    // gives an empty string with no line feed.
    EXPECT_EQ(EncodeBase64Lines("Man"), "TWFu\n");
    EXPECT_EQ(EncodeBase64Lines("Ma"), "TWE=\n");
    EXPECT_EQ(EncodeBase64Lines(""), "");
}

}  // namespace
}  // namespace orvane::services
