// Content downloads end to end: a content notification, the enciphered request the stand-in
// deciphers with the openssl program, the enciphered answer, the download into the user's
// folder and the real ring-tone converter; acknowledgements, the content query and the file
// download queue.

#include <cmath>
#include <fstream>
#include <sstream>

#include "exchange_fixture.h"
#include "mediaengine/wav_file.h"
#include "platform/process_runner.h"
#include "services/content_record.h"
#include "services/content_service.h"
#include "services/encrypt.h"
#include "services/service_messages.h"
#include "skin/messages_map.h"
#include "support/recording_content_view.h"

namespace orvane::services {
namespace {

// The same key starts the provider and goes into the session, so the provider can decipher the
// requests and encipher its answers.
constexpr const char* kContentKey = "k3y-from-login";

// Reads a whole file in binary mode; a file that cannot be opened yields an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Half a second of a 440 Hz tone at 22,050 Hz in stereo: another format than the player's.
std::string ToneWav(const std::filesystem::path& file) {
    // The writer lives in an inner block so its lifetime ends before the file is read back; 11025
    // frames at 22050 Hz are half a second, each sample pushed twice for the left and right
    // channels.
    std::string error;
    {
        auto writer = mediaengine::WavWriter::create(file, 22050, 2, &error);
        std::vector<int16_t> samples;
        for (int i = 0; i < 11025; ++i) {
            const auto v = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 22050));
            samples.push_back(v);
            samples.push_back(v);
        }
        writer->write(samples);
    }
    return ReadAll(file);
}

// The same tone as a Sun audio file (16-bit big-endian PCM, 8,000 Hz, mono): a container other
// than WAVE that needs no encoder to make.
std::string ToneAu(double seconds) {
    // Appends a 32-bit value most significant byte first, the order the Sun header uses.
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    // For 0.75 seconds that is 6000 samples and a data size of 12000 bytes.
    const auto count = static_cast<uint32_t>(8000 * seconds);
    std::string au = ".snd";
    // Header fields after the magic: data offset 24 (six 4-byte words), data size, encoding, rate
    // and channels.
    be32(au, 24);
    be32(au, count * 2);
    be32(au, 3);  // 16-bit linear PCM
    be32(au, 8000);
    be32(au, 1);
    for (uint32_t i = 0; i < count; ++i) {
        // The signed sample is reinterpreted as unsigned so its high and low bytes can be split
        // out big-endian.
        const auto v =
            static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 8000)));
        au += static_cast<char>(v >> 8);
        au += static_cast<char>(v & 0xFF);
    }
    return au;
}

// Fixture wiring one content service to the shared transfer and window, a recording view and tone
// store, and a real process runner, with work, user, data and appdata folders under the test
// directory.
class ContentExchangeTest : public test::ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // Each message key maps to itself, so recorded notifications and tray tips hold the keys.
        for (const char* key : {"NEW_RINGTONE_IS_DOWNLOADING", "IDC_RINGTONE_LOCATION_ERROR",
                                "NEW_RINGTONE_DOWNLOADED", "SET_AS_DEFAULR_RINGTONE", "IGNORE"}) {
            skin::CMessagesMap::Instance().SetText(key, key);
        }
        if (!HaveProgram(test::systemPython()) || !HaveProgram("openssl")) {
            GTEST_SKIP() << "the provider stand-in needs python3 and openssl";
        }
        // Unlike the skip above, a provider that fails to start here fails the test.
        if (!provider.start(false, kContentKey)) {
            FAIL() << "provider stand-in did not start: " << provider.error();
        }
        session.contentKey = kContentKey;
        session.contentKeyPresent = true;
        // The User-Agent checked later carries only "15551234", the part of this DID before the
        // comma.
        session.didNumber = "15551234,x;Office";
        transfer = MakeTransfer();
#ifdef ORVANE_RINGTONE_CONVERTER
        // Empty when no converter was built; the tests that need one skip.
        const std::filesystem::path converter = ORVANE_RINGTONE_CONVERTER;
#else
        const std::filesystem::path converter;
#endif
        content = std::make_unique<CContentService>(CContentService::Context{
            "AB", "agentX", provider.url("/api"), provider.url("/xml"), session, *transfer, &window,
            view, store, runner, dir.path() / "work", dir.path() / "user", dir.path() / "data",
            dir.path() / "appdata", converter});
        // Only work and appdata are made here; the user folder must be created by the service, as
        // the result-3 test checks that it never appears.
        std::filesystem::create_directories(dir.path() / "work");
        std::filesystem::create_directories(dir.path() / "appdata");
    }

    void Complete(uint32_t message) {
        ASSERT_TRUE(Finish(*transfer));
        ASSERT_TRUE(window.waitFor(message, std::chrono::seconds(5)));
        window.clear();
    }

    void OfferTone(const std::string& name, const std::string& bytes, long result = 0) {
        provider.setAnswer("/tones/" + name, {200, bytes});
        // A tab-separated record: three text fields, the result code, the download address and the
        // file name, answered under request id 123, the id the notification's request carries.
        provider.setAnswer("/api#123", {200,
                                        "Bell\tRing\tFree\t" + std::to_string(result) + "\t" +
                                            provider.url("/tones/" + name) + "\t" + name + "\r\n",
                                        0, true});
    }

    // From the notification to the converted tone.
    void Download() {
        // "C77" is sent as the ContentID; when the list leaves nothing pending, the flow stops
        // after the list handler.
        content->OnContentNotification("C77,123456");
        Complete(WM_CONTENT_LIST_RESPONSE);
        content->OnContentListResponse();
        if (content->PendingDownload().empty()) {
            return;
        }
        Complete(WM_CONTENT_DOWNLOADED);
        content->OnContentDownloaded();
    }

    std::filesystem::path UserFolder() const {
        return dir.path() / "user" / "Data" / "Bin" / "Lib" / "\u0081\u0082";
    }

    // The converted tone is what the player takes: 16-bit PCM.
    void ExpectPlayableTone(const std::filesystem::path& tone, double seconds) {
        std::string error;
        // The player expects 16 kHz mono; the duration is the sample count over 16000, within 0.1
        // s, and a peak above 4000 rules out silence from a tone written at amplitude 8000.
        const auto audio = mediaengine::readWavFile(tone, &error);
        ASSERT_TRUE(audio) << error;
        EXPECT_EQ(audio->sample_rate_hz, 16000);
        EXPECT_EQ(audio->channels, 1);
        EXPECT_NEAR(audio->samples.size() / 16000.0, seconds, 0.1);
        int peak = 0;
        for (int16_t s : audio->samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        EXPECT_GT(peak, 4000);
    }

    bool HaveConverter() {
#ifdef ORVANE_RINGTONE_CONVERTER
        return true;
#else
        return false;
#endif
    }

    LoginSession session;
    test::RecordingContentView view;
    test::RecordingRingToneStore store;
    platform::PosixProcessRunner runner;
    std::unique_ptr<CAutoUpgrade> transfer;
    std::unique_ptr<CContentService> content;
};

TEST_F(ContentExchangeTest, NotificationEndsInAConvertedRingToneInTheUsersFolder) {
    if (!HaveConverter()) {
        GTEST_SKIP() << "the ring-tone converter was not built (no libavformat)";
    }
    const std::string original = ToneWav(dir.path() / "source.wav");
    OfferTone("bell.wav", original);
    // The view reports the new tone at index 1 while index 2 is selected.
    view.newToneIndex = 1;
    view.rt = 2;
    Download();

    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("User-Agent"), "Orvane/b8.0/15551234");
    // The body on the wire holds no markup; plain is what the provider deciphered.
    EXPECT_EQ(requests[0].body.find('<'), std::string::npos);  // enciphered
    const std::string& plain = requests[0].plain;
    for (const char* part :
         {"<KeepTrans>1</KeepTrans><RequestID>123</RequestID></Main><Parameters><UserID>AB"
          "</UserID><UIDType>1</UIDType><AgentID>agentX</AgentID><LangID>29</LangID>"
          "<ContentID>C77</ContentID></Parameters></Send>"}) {
        EXPECT_NE(plain.find(part), std::string::npos) << plain;
    }
    EXPECT_EQ(requests[1].target, "/tones/bell.wav");
    // The content list file is removed once handled.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "work" / kContentListFile));

    ExpectPlayableTone(UserFolder() / "bell.wav", 0.5);
    // The .dat file keeps the downloaded bytes unchanged next to the converted .wav.
    EXPECT_EQ(ReadAll(UserFolder() / "bell.dat"), original);
    EXPECT_EQ(store.tones, std::vector<std::string>{(UserFolder() / "bell.wav").string()});
    // The new tone lands before the selected one: the selection moves with its tone.
    EXPECT_EQ(view.stored, std::vector<int>{3});
    ASSERT_EQ(view.notifications.size(), 2u);
    EXPECT_EQ(view.notifications[1],
              (std::vector<std::string>{"NEW_RINGTONE_DOWNLOADED", "", "SET_AS_DEFAULR_RINGTONE",
                                        "IGNORE"}));
    EXPECT_EQ(view.lastTimes.showMs, 6000);
    EXPECT_EQ(view.trayTips, std::vector<std::string>{"NEW_RINGTONE_IS_DOWNLOADING"});

    // Taking the notification's choice selects the new tone, index 1.
    content->OnNotificationChoice();
    EXPECT_EQ(view.rt, 1);
}

TEST_F(ContentExchangeTest, Mp3RingToneIsConverted) {
    if (!HaveConverter()) {
        GTEST_SKIP() << "the ring-tone converter was not built (no libavformat)";
    }
    if (!HaveProgram("ffmpeg")) {
        GTEST_SKIP() << "no ffmpeg program to encode an MP3 test tone";
    }
    ToneWav(dir.path() / "source.wav");
    const auto made = test::runProcess({"ffmpeg", "-loglevel", "error", "-i",
                                        (dir.path() / "source.wav").string(), "-codec:a",
                                        "libmp3lame", (dir.path() / "tone.mp3").string()});
    if (made.exitCode != 0) {
        GTEST_SKIP() << "ffmpeg cannot encode MP3: " << made.err;
    }
    OfferTone("tone.mp3", ReadAll(dir.path() / "tone.mp3"));
    Download();
    ExpectPlayableTone(UserFolder() / "tone.wav", 0.5);
    EXPECT_TRUE(std::filesystem::exists(UserFolder() / "tone.dat"));
    // The converted tone takes the .wav name, and the MP3 itself is not kept in the user folder.
    EXPECT_FALSE(std::filesystem::exists(UserFolder() / "tone.mp3"));
}

TEST_F(ContentExchangeTest, SunAudioRingToneIsConverted) {
    if (!HaveConverter()) {
        GTEST_SKIP() << "the ring-tone converter was not built (no libavformat)";
    }
    OfferTone("chime.au", ToneAu(0.75));
    Download();
    ExpectPlayableTone(UserFolder() / "chime.wav", 0.75);
    EXPECT_TRUE(std::filesystem::exists(UserFolder() / "chime.dat"));
}

TEST_F(ContentExchangeTest, RecordWithResult3ShowsLocationErrorAndDownloadsNothing) {
    // A result code of 3 shows the location error with the code appended and stops after the list
    // request; the user folder is never created.
    OfferTone("bell.wav", "RIFF", 3);
    Download();
    ASSERT_EQ(view.notifications.size(), 1u);
    EXPECT_EQ(view.notifications[0], std::vector<std::string>{"IDC_RINGTONE_LOCATION_ERROR 3"});
    EXPECT_EQ(provider.requests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(UserFolder()));
    EXPECT_TRUE(store.tones.empty());
}

TEST_F(ContentExchangeTest, FailedDownloadLeavesNoFileAndNoTone) {
    // No answer is set for the tone address, so the second request fails and nothing is stored
    // beyond the "downloading" notification.
    provider.setAnswer(
        "/api#123",
        {200, "a\tb\tc\t0\t" + provider.url("/tones/gone.wav") + "\tgone.wav\n", 0, true});
    Download();
    EXPECT_EQ(provider.requests().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(UserFolder() / "gone.wav"));
    EXPECT_FALSE(std::filesystem::exists(UserFolder() / "gone.dat"));
    EXPECT_TRUE(store.tones.empty());
    EXPECT_EQ(view.notifications.size(), 1u);  // only "downloading"
}

TEST_F(ContentExchangeTest, FileNameWithAFolderPartIsRefused) {
    // A name with ".." parts is refused before any download, leaving only the list request.
    provider.setAnswer("/api#123",
                       {200, "a\tb\tc\t0\t" + provider.url("/x") + "\t../../evil.wav\n", 0, true});
    Download();
    ASSERT_EQ(view.notifications.size(), 1u);
    EXPECT_EQ(view.notifications[0], std::vector<std::string>{"IDC_RINGTONE_LOCATION_ERROR"});
    EXPECT_EQ(provider.requests().size(), 1u);
}

TEST_F(ContentExchangeTest, NoContentKeySendsNothing) {
    session.contentKeyPresent = false;
    content->OnContentNotification("C77,123456");
    // Only the tray tip is shown; no list request is sent and no response message follows.
    EXPECT_EQ(view.trayTips.size(), 1u);
    EXPECT_FALSE(window.waitFor(WM_CONTENT_LIST_RESPONSE, std::chrono::milliseconds(300)));
    EXPECT_TRUE(provider.requests().empty());
}

TEST_F(ContentExchangeTest, TextMessageAcknowledgementAndItsRepeat) {
    provider.setAnswer("/api#754", {200, "<Send><ErrorID>0</ErrorID></Send>"});
    content->SendMessageAck("M5");
    Complete(WM_MESSAGE_ACK_RESPONSE);
    // The resend repeats the earlier acknowledgement word for word, as the equal plain texts show.
    content->ResendMessageAck();
    Complete(WM_MESSAGE_ACK_RESPONSE);
    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].plain.find("<RequestID>754</RequestID></Main><Parameters><UserID>AB"
                                     "</UserID><UIDType>1</UIDType><AgentID>agentX</AgentID>"
                                     "<ContentID>M5</ContentID><Result>0</Result></Parameters>"),
              std::string::npos)
        << requests[0].plain;
    EXPECT_EQ(requests[0].plain, requests[1].plain);  // the same transaction again
}

TEST_F(ContentExchangeTest, ContentQueryGoesAsGetWithProtectedUser) {
    provider.setAnswer("/xml", {200, "<Send/>"});
    content->QueueContentQuery("321");
    content->OnContentQueue(1);
    Complete(WM_CONTENT_QUERY_RESPONSE);
    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].strXml,
              "<Send><Main><TransID>\?\?\?</TransID><KeepTrans>1</KeepTrans><RequestID>321"
              "</RequestID></Main><Parameters><UserID>" +
                  CEncrypt::Protect("AB") +
                  "</UserID><UIDType>4</UIDType><AgentID>\?\?</AgentID><LangID>\?\?</LangID>"
                  "<ContentID>\?\?</ContentID><MacAddress>8.3.0.6</MacAddress>"
                  "<ResponseType>1</ResponseType></Parameters></Send>");
    // The query file stays in appdata, while the second OnContentQueue call finds nothing pending.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "appdata" / kContentQueryFile));
    content->OnContentQueue(1);  // nothing pending: nothing sent
    EXPECT_EQ(provider.requests().size(), 1u);
}

TEST_F(ContentExchangeTest, FileQueueFetchesOneAtATimeAndRecordsEach) {
    provider.setAnswer("/f/a.wav", {200, "first"});
    provider.setAnswer("/f/b.wav", {200, "second"});
    content->QueueFileDownload(provider.url("/f/a.wav"));
    content->QueueFileDownload(provider.url("/f/b.wav"));
    // After the first completion only one request has gone out: the second download starts from
    // OnFileDownloaded.
    Complete(WM_FILE_DOWNLOADED);
    EXPECT_EQ(provider.requests().size(), 1u);
    content->OnFileDownloaded();
    Complete(WM_FILE_DOWNLOADED);
    content->OnFileDownloaded();
    EXPECT_EQ(ReadAll(dir.path() / "data" / "a.wav"), "first");
    EXPECT_EQ(ReadAll(dir.path() / "data" / "b.wav"), "second");
    // Both files are registered with the store in queue order.
    EXPECT_EQ(store.tones, (std::vector<std::string>{(dir.path() / "data" / "a.wav").string(),
                                                     (dir.path() / "data" / "b.wav").string()}));
}

TEST(RingToneConverter, RefusesWhatIsNotAudioAndLeavesNoOutput) {
#ifndef ORVANE_RINGTONE_CONVERTER
    GTEST_SKIP() << "the ring-tone converter was not built (no libavformat)";
#else
    test::TempDir dir;
    test::writeFile(dir.path() / "junk.mp3", std::string(5000, 'x'));
    const auto out = (dir.path() / "junk.wav").string();
    platform::PosixProcessRunner runner;
    // Mode "d" on a file that is not audio exits with 1 and leaves neither the output nor its
    // ".part" file; an unknown mode exits with 2.
    const auto bad =
        runner.Run({ORVANE_RINGTONE_CONVERTER, "d", (dir.path() / "junk.mp3").string(), out},
                   std::chrono::seconds(30));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    EXPECT_EQ(runner.Run({ORVANE_RINGTONE_CONVERTER, "x"}, std::chrono::seconds(30)).exitCode, 2);
#endif
}

}  // namespace
}  // namespace orvane::services
