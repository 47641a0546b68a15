// The softphone end to end, as a user meets it: the demo provider started as scripts/run.sh
// starts it, a private PulseAudio daemon whose default microphone plays a 700 Hz tone and whose
// default speaker is recorded, Xvfb, and the real build/bin/orvane in a private home. The test
// clicks the skin's buttons and types into the login fields with xdotool, follows the windows
// through the program's UI trace and photographs every state into build/e2e-screenshots/
// (ORVANE_E2E_SHOTS names another folder; scripts/guide-screenshots.sh uses that).

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "app/load_reg.h"
#include "integration/e2e/desktop_driver.h"
#include "platform/registry_store.h"
#include "support/audio_check.h"
#include "support/child_process.h"
#include "support/console_process.h"
#include "support/free_port.h"
#include "support/loopback_udp.h"
#include "support/pulse_daemon.h"
#include "support/temp_dir.h"
#include "unit/skin_widgets/xvfb.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = ORVANE_SOURCE_DIR;
const fs::path kBin = fs::path(ORVANE_BINARY_DIR) / "bin";
const fs::path kProvider = kSource / "tools/demo-provider/demo-provider";
const fs::path kSkinSource = kSource / "assets/skin-source";

constexpr double kMicrophoneHz = 700;
constexpr double kToneLineHz = 440;
constexpr double kCallerHz = 1000;
// Per minute, to the demo network's numbers (4990...).
constexpr double kDemoRate = 0.60;
constexpr int kClickToCallPort = 65123;
// A balance text: an amount with two decimals.
constexpr char kMoney[] = ".*[0-9]\\.[0-9]{2}.*";

// Main window buttons of the default skin.
constexpr int kButtonClose = 14;
constexpr int kButtonSettings = 17;
constexpr int kButtonCall = 20;
constexpr int kButtonBackspace = 21;
constexpr int kButtonHangUp = 22;
constexpr int kButtonPhoneBook = 25;
constexpr int kButtonAbout = 37;

fs::path ShotFolder() {
    const char* named = std::getenv("ORVANE_E2E_SHOTS");
    return named != nullptr && *named != '\0' ? fs::path(named)
                                              : fs::path(ORVANE_BINARY_DIR) / "e2e-screenshots";
}

// The keypad button of a digit: 1-9 are buttons 1-9, 0 is button 11.
int KeypadButton(char digit) {
    return digit == '0' ? 11 : digit - '0';
}

// A UDP port the system has just handed out and nobody holds.
int FreeUdpPort() {
    const LoopbackUdpSocket probe;
    return probe.port();
}

// Running: neither gone nor a zombie waiting for its new parent to reap it.
bool Running(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto end = stat.rfind(')');
    return ::kill(pid, 0) == 0 && end != std::string::npos && stat.size() > end + 2 &&
           stat[end + 2] != 'Z';
}

double LeadingNumber(const std::string& text) {
    std::smatch match;
    static const std::regex number(R"(([0-9]+\.[0-9]+))");
    return std::regex_search(text, match, number) ? std::stod(match[1]) : -1;
}

class SoftphoneEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* program : {"Xvfb", "xdotool", "import", "kamailio", "kamcmd", "stund",
                                    "python3", "pulseaudio", "pactl"}) {
            if (!ProgramInPath(program)) {
                GTEST_SKIP() << program << " is needed (scripts/packages.txt lists its package)";
            }
        }
        ASSERT_TRUE(fs::exists(kBin / "orvane")) << "build the program first";
        texts_ = LanguageTexts(kBin / "skins" / "language.leg");
        mainButtons_ = SkinPlaces(kSkinSource / "skin.ini", "BUTTONINFO");

        // The provider exactly as the run command starts it.
        ::setenv("ORVANE_DEMO_DIR", (dir_.path() / "provider").c_str(), 1);
        ::setenv("ORVANE_CONSOLE", ORVANE_CONSOLE, 1);
        ASSERT_EQ(Provider("start"), 0) << ProviderLogs();
        providerStarted_ = true;

        pulse_ = std::make_unique<PulseDaemon>();
        ASSERT_TRUE(pulse_->ok()) << pulse_->why();
        ASSERT_EQ(
            RunCommand({"pactl", "load-module", "module-sine-source", "source_name=orvane_tone",
                        "rate=8000", "frequency=" + std::to_string(int(kMicrophoneHz))}),
            0);
        ASSERT_EQ(RunCommand({"pactl", "set-default-source", "orvane_tone"}), 0);
        ASSERT_EQ(RunCommand({"pactl", "set-default-sink", "orvane_a"}), 0);
        speaker_ = std::make_unique<SinkMonitor>("orvane_a");
        ASSERT_TRUE(speaker_->ok());

        xvfb_ = std::make_unique<XvfbServer>();
        ASSERT_TRUE(xvfb_->running()) << "Xvfb did not start";
        ::setenv("DISPLAY", xvfb_->display().c_str(), 1);
        driver_ = std::make_unique<DesktopDriver>(ShotFolder());
        StartPhone();
    }

    void TearDown() override {
        if (phone_ > 0) {
            StopProcess(phone_);
        }
        speaker_.reset();
        pulse_.reset();
        xvfb_.reset();
        if (providerStarted_) {
            Provider("stop");
        }
    }

    // A private home: settings from the installer defaults on free local ports (SIP, RTP and
    // the tunnel relay), and the click-to-call component registered as the installer does.
    void StartPhone() {
        const fs::path home = dir_.path() / "home";
        for (const char* sub : {"config/orvane/registry", "data", "cache", "state", "runtime"}) {
            fs::create_directories(home / sub);
        }
        fs::permissions(home / "runtime", fs::perms::owner_all);
        const int sip = FreeUdpPort();
        const int rtp = freeRtpPort();
        {
            auto key = app::CLoadReg::OpenSettingsKey(
                platform::RegistryStore(platform::Hive::CurrentUser,
                                        home / "config/orvane/registry/HKEY_CURRENT_USER.reg"),
                app::kSettingsKeyPath, kBin / "defaults.reg");
            ASSERT_TRUE(key && key->WriteDword("LocalPort", uint32_t(sip)) &&
                        key->WriteDword("RTPPortLow", uint32_t(rtp)) &&
                        key->WriteDword("RTPPortHigh", uint32_t(rtp + 200)) &&
                        key->WriteDword("VPNPort", uint32_t(FreeUdpPort())));
        }
        env_ = {"HOME=" + home.string(),
                "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_DATA_HOME=" + (home / "data").string(),
                "XDG_CACHE_HOME=" + (home / "cache").string(),
                "XDG_STATE_HOME=" + (home / "state").string(),
                "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                "QT_QPA_PLATFORM=xcb",
                "ORVANE_TRACE_UI=1"};
        std::vector<std::string> reg = {"env"};
        reg.insert(reg.end(), env_.begin(), env_.end());
        reg.insert(reg.end(), {PEMBA_CALL, "--register"});
        ASSERT_EQ(RunCommand(reg), 0);

        std::vector<std::string> argv = {"env"};
        argv.insert(argv.end(), env_.begin(), env_.end());
        argv.push_back((kBin / "orvane").string());
        phone_ = SpawnProcess(argv, phoneLog().string());
        ASSERT_GT(phone_, 0);
        trace_ = std::make_unique<UiTraceLog>(phoneLog());
        mainWindow_ = trace_->WaitShown("skin.ini");
        ASSERT_FALSE(mainWindow_.empty()) << trace_->All();
    }

    fs::path phoneLog() const { return dir_.path() / "orvane.log"; }

    int Provider(const std::string& command) {
        fs::remove(dir_.path() / (command + ".out"));
        return RunCommand({kProvider.string(), command},
                          (dir_.path() / (command + ".out")).string());
    }
    std::string ProviderLogs() {
        std::string all;
        for (const char* name : {"start.out", "provider/kamailio.log", "provider/web.log"}) {
            all += std::string("== ") + name + "\n" + readFile(dir_.path() / name);
        }
        return all;
    }
    // The balance of an account as the provider's `status` reports it.
    double ProviderBalance(const std::string& user) {
        Provider("status");
        std::smatch match;
        const std::string text = readFile(dir_.path() / "status.out");
        const std::regex line("account " + user + " PIN \\S+ number \\S+ balance ([0-9.-]+)");
        return std::regex_search(text, match, line) ? std::stod(match[1]) : -1000;
    }
    bool Registered(const std::string& number) {
        const fs::path dump = dir_.path() / "ul.out";
        for (int i = 0; i < 50; ++i) {
            fs::remove(dump);
            RunCommand(
                {"kamcmd", "-s", "unix:" + (dir_.path() / "provider/ctl").string(), "ul.dump"},
                dump.string());
            if (readFile(dump).find(number) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    std::vector<pid_t> ProviderPids() {
        std::vector<pid_t> pids;
        for (const auto& entry : fs::directory_iterator(dir_.path() / "provider")) {
            if (entry.path().extension() == ".pid") {
                pids.push_back(std::atoi(readFile(entry.path()).c_str()));
            }
        }
        return pids;
    }

    std::string Text(const std::string& key) { return texts_[key]; }
    std::string Pattern(const std::string& key) { return UiTraceLog::Escape(Text(key)); }
    bool WaitStatus(const std::string& key, std::chrono::milliseconds bound = 20s) {
        return trace_->WaitLabel("skin.ini", "Call_STATUS", Pattern(key), bound);
    }
    void Press(int button) { ASSERT_TRUE(driver_->Click(mainWindow_, mainButtons_.at(button))); }
    void Shot(const std::string& window, const std::string& name) {
        EXPECT_TRUE(driver_->Screenshot(window, name)) << name;
    }

    // The login dialog: the language step (two languages are installed) confirmed as it
    // stands, then the demo account typed into the fields and confirmed.
    void LogIn(const std::string& user, const std::string& pin, const std::string& number) {
        const std::string login = trace_->WaitShown("login_skin.ini");
        ASSERT_FALSE(login.empty()) << trace_->All();
        const auto buttons = SkinPlaces(kSkinSource / "login_skin.ini", "BUTTONINFO");
        const auto fields = SkinPlaces(kSkinSource / "login_skin.ini", "PHONENUMBERINFO");
        std::this_thread::sleep_for(300ms);
        Shot(login, "login-language");
        ASSERT_TRUE(driver_->Click(login, buttons.at(1)));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(driver_->Click(login, fields.at(1)));
        ASSERT_TRUE(driver_->Type(user));
        ASSERT_TRUE(driver_->Click(login, fields.at(2)));
        ASSERT_TRUE(driver_->Type(pin));
        Shot(login, "login");
        // The phone service binds the click-to-call port; a program outside this test (another
        // checkout's tests) may hold it for a moment.
        for (int i = 0; i < 600 && !udpPortFree(kClickToCallPort); ++i) {
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(driver_->Click(login, buttons.at(1)));
        ASSERT_TRUE(trace_->Wait("hidden login_skin\\.ini")) << trace_->All();
        ASSERT_TRUE(WaitStatus("ONLINE_STATUS_LABEL")) << trace_->All();
        ASSERT_TRUE(Registered(number)) << "the phone did not register " << number;
        ASSERT_TRUE(trace_->WaitLastLabel("skin.ini", "USER_BALANCE", kMoney)) << trace_->All();
    }

    void Dial(const std::string& number) {
        for (const char digit : number) {
            Press(KeypadButton(digit));
        }
        Press(kButtonCall);
    }
    void ClearNumber(size_t length) {
        for (size_t i = 0; i < length; ++i) {
            Press(kButtonBackspace);
        }
    }

    // The dominant level of the tone on the speaker over the next seconds.
    double SpeakerTone(double hz, double seconds) {
        const size_t from = speaker_->position();
        const auto heard = speaker_->recordFrom(from, size_t(8000 * seconds));
        return steadyToneAmplitude(heard, hz, 8000);
    }

    // Closing while registered logs off for two seconds; then the program ends, and nothing
    // of its process group remains.
    void CloseAndCheckNothingRemains() {
        Press(kButtonClose);
        EXPECT_TRUE(WaitStatus("LOGINGOFF_STATUS_LABEL", 5s)) << trace_->All();
        EXPECT_EQ(WaitProcess(phone_, 15s), 0) << trace_->All();
        EXPECT_NE(::kill(-phone_, 0), 0) << "a process of the softphone's group outlived it";
        phone_ = -1;
        const std::vector<pid_t> pids = ProviderPids();
        ASSERT_EQ(Provider("stop"), 0);
        providerStarted_ = false;
        for (const pid_t pid : pids) {
            EXPECT_FALSE(Running(pid)) << "provider process " << pid << " outlived stop";
        }
    }

    TempDir dir_;
    bool providerStarted_ = false;
    std::unique_ptr<PulseDaemon> pulse_;
    std::unique_ptr<SinkMonitor> speaker_;
    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<DesktopDriver> driver_;
    std::unique_ptr<UiTraceLog> trace_;
    std::vector<std::string> env_;
    std::map<std::string, std::string> texts_;
    std::map<int, SkinPoint> mainButtons_;
    std::string mainWindow_;
    pid_t phone_ = -1;
};

TEST_F(SoftphoneEndToEnd, LogInCallTheToneLineAndTheEchoLineAndPayForTheCalls) {
    ASSERT_NO_FATAL_FAILURE(LogIn("1001", "1234", "4990001"));
    Shot(mainWindow_, "main-online");

    // The tone line answers by itself and plays 440 Hz: ringing, then in call with the rate
    // and a timer counting the remaining time down.
    Dial("4990090");
    ASSERT_TRUE(WaitStatus("RING_STATUS_LABEL")) << trace_->All();
    Shot(mainWindow_, "main-ringing");
    ASSERT_TRUE(WaitStatus("IN_CALL_STATUS_LABEL")) << trace_->All();
    EXPECT_TRUE(trace_->WaitLabel("skin.ini", "DESTINATION_DESC", "Demo network")) << trace_->All();
    EXPECT_NEAR(LeadingNumber(trace_->LastLabel("skin.ini", "RATE_DESC")), kDemoRate, 1e-9)
        << trace_->All();
    const auto first = trace_->Wait("label skin\\.ini CALL_TIMER ([0-9:]+)");
    const auto second = trace_->Wait("label skin\\.ini CALL_TIMER ([0-9:]+)");
    ASSERT_TRUE(first && second) << trace_->All();
    EXPECT_NE((*first)[1], (*second)[1]);
    EXPECT_GT(SpeakerTone(kToneLineHz, 2), 500);
    Shot(mainWindow_, "main-in-call");
    Press(kButtonHangUp);
    ASSERT_TRUE(WaitStatus("ONLINE_STATUS_LABEL")) << trace_->All();
    // A last tick may land after the hang-up; the end of the call resets the timer again.
    EXPECT_TRUE(trace_->WaitLastLabel("skin.ini", "CALL_TIMER", "00:00:00", 5s)) << trace_->All();
    ClearNumber(7);

    // The balance refreshed after the call, then the echo line: the microphone's tone comes
    // back on the speaker, and the balance shown goes down by what the call cost.
    ASSERT_TRUE(trace_->WaitLabel("skin.ini", "USER_BALANCE", kMoney, 15s)) << trace_->All();
    const double before = LeadingNumber(trace_->LastLabel("skin.ini", "USER_BALANCE"));
    EXPECT_NEAR(before, ProviderBalance("1001"), 0.005);
    Dial("4990099");
    ASSERT_TRUE(WaitStatus("IN_CALL_STATUS_LABEL")) << trace_->All();
    const auto connected = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1500ms);
    EXPECT_GT(SpeakerTone(kMicrophoneHz, 3), 500);
    Shot(mainWindow_, "main-echo-call");
    Press(kButtonHangUp);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - connected).count();
    ASSERT_TRUE(WaitStatus("ONLINE_STATUS_LABEL")) << trace_->All();
    ASSERT_TRUE(trace_->WaitLabel("skin.ini", "USER_BALANCE", kMoney, 15s)) << trace_->All();
    const double after = LeadingNumber(trace_->LastLabel("skin.ini", "USER_BALANCE"));
    // Charged by the started second at the demo rate: within two seconds' worth of the call.
    EXPECT_NEAR(before - after, seconds * kDemoRate / 60, 2 * kDemoRate / 60)
        << before << " -> " << after << " after " << seconds << " s";
    EXPECT_NEAR(after, ProviderBalance("1001"), 0.005);
    Shot(mainWindow_, "main-after-calls");
    ClearNumber(7);

    // The other windows open from their buttons and close again.
    Press(kButtonSettings);
    const std::string settings = trace_->WaitShown("settings_skin.ini");
    ASSERT_FALSE(settings.empty()) << trace_->All();
    std::this_thread::sleep_for(800ms);
    Shot(settings, "settings");
    ASSERT_TRUE(driver_->Click(settings,
                               SkinPlaces(kSkinSource / "settings_skin.ini", "BUTTONINFO").at(2)));
    ASSERT_TRUE(trace_->Wait("hidden settings_skin\\.ini")) << trace_->All();
    Press(kButtonAbout);
    const std::string about = trace_->WaitShown("about_skin.ini");
    ASSERT_FALSE(about.empty()) << trace_->All();
    std::this_thread::sleep_for(500ms);
    Shot(about, "about");
    ASSERT_TRUE(
        driver_->Click(about, SkinPlaces(kSkinSource / "about_skin.ini", "BUTTONINFO").at(1)));
    ASSERT_TRUE(trace_->Wait("hidden about_skin\\.ini")) << trace_->All();

    // The phone book stays open while the program is closed.
    Press(kButtonPhoneBook);
    const std::string book = trace_->WaitShown("phonebook_skin.ini");
    ASSERT_FALSE(book.empty()) << trace_->All();
    // A provider without stored lists answers with none: the box saying so is confirmed.
    for (int i = 0; i < 100; ++i) {
        if (trace_->All().find(Text("ERROR_RETRIEVE_CONTACTS")) != std::string::npos) {
            ASSERT_TRUE(driver_->ConfirmMessageBox(Text("APP_NAME"), {mainWindow_, book}));
            break;
        }
        if (trace_->LastLabel("phonebook_skin.ini", "STATUS_LABEL") == Text("READY_STATUS")) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(800ms);
    Shot(book, "phone-book");
    ASSERT_NO_FATAL_FAILURE(CloseAndCheckNothingRemains());
}

TEST_F(SoftphoneEndToEnd, AnIncomingCallShowsTheCallerAndAnswerConnectsBothWays) {
    ASSERT_NO_FATAL_FAILURE(LogIn("1001", "1234", "4990001"));

    const fs::path tone = dir_.path() / "caller-tone.wav";
    const fs::path heard = dir_.path() / "caller-heard.wav";
    WriteToneWav(tone, kCallerHz);
    fs::create_directories(dir_.path() / "caller");
    const int sip = FreeUdpPort();
    const int rtp = freeRtpPort();
    // The caller leaves the softphone's click-to-call and tunnel ports alone.
    ConsoleProcess caller({"--profile", (kSkinSource / "skin.ini").string(), "--proxy",
                           "127.0.0.1:5070", "--local-port", std::to_string(sip), "--rtp-ports",
                           std::to_string(rtp) + "-" + std::to_string(rtp + 100), "--codec", "pcmu",
                           "--no-click-to-call", "--tunnel-port", std::to_string(FreeUdpPort()),
                           "--audio", "file:" + tone.string() + "," + heard.string()},
                          dir_.path() / "caller");
    ASSERT_TRUE(caller.Command("login 1002 5678")) << caller.Output();
    ASSERT_TRUE(caller.WaitLine("LOGIN ok", 20s)) << caller.Output();
    ASSERT_TRUE(caller.Command("call 4990001")) << caller.Output();

    const std::string inbound = trace_->WaitShown("inbound_skin.ini", 20s);
    ASSERT_FALSE(inbound.empty()) << trace_->All() << caller.Output();
    EXPECT_NE(trace_->LastLabel("inbound_skin.ini", "ANI").find("4990002"), std::string::npos)
        << trace_->All();
    EXPECT_NE(trace_->LastLabel("inbound_skin.ini", "DID").find("4990001"), std::string::npos)
        << trace_->All();
    EXPECT_EQ(trace_->LastLabel("skin.ini", "Call_STATUS"), Text("INCOMMING_CALL_STATUS_LABEL"));
    std::this_thread::sleep_for(300ms);
    Shot(inbound, "incoming-call");
    ASSERT_TRUE(
        driver_->Click(inbound, SkinPlaces(kSkinSource / "inbound_skin.ini", "BUTTONINFO").at(1)));
    ASSERT_TRUE(caller.WaitLine("WM_SIP_EVENT 200", 15s)) << caller.Output();
    ASSERT_TRUE(WaitStatus("IN_CALL_STATUS_LABEL")) << trace_->All();
    std::this_thread::sleep_for(1000ms);
    EXPECT_GT(SpeakerTone(kCallerHz, 2.5), 500);
    Shot(mainWindow_, "main-incoming-in-call");
    EXPECT_TRUE(caller.Command("hangup"));
    EXPECT_TRUE(WaitStatus("ONLINE_STATUS_LABEL")) << trace_->All();
    EXPECT_EQ(caller.Finish(), 0);
    const auto samples = ReadWavSamples(heard);
    ASSERT_GT(samples.size(), 8000u);
    EXPECT_GT(toneAmplitude(samples, kMicrophoneHz, 8000), 500) << samples.size();

    ASSERT_NO_FATAL_FAILURE(CloseAndCheckNothingRemains());
}

}  // namespace
}  // namespace orvane::test
