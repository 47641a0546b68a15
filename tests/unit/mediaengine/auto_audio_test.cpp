// The "auto" audio backend waits for the first device list or stream before it picks a sound
// system, so an idle phone maps no sound library. Each check runs in a fresh process: a library
// loaded by another test would stay mapped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "mediaengine/audio_device.h"
#include "mediaengine/mediaengine.h"

namespace orvane::mediaengine {
namespace {

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(library) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(AutoAudioBackend, IdleLibraryMapsNoPulseAudioClient) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TS_SetAudioBackend("auto");
            TS_Init();
            // What the phone does at start: the default devices, by name.
            TSVoice_SetInputDevice("");
            TSVoice_SetOutputDevice("");
            std::exit(mapped("libpulse") ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(AutoAudioBackend, ChoosesASoundSystemWhenDevicesAreFirstListed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // No server at this address: PulseAudio is passed over without a wait.
            ::setenv("PULSE_SERVER", "unix:/nonexistent/orvane", 1);
            auto backend = makeAudioBackend("auto", nullptr, nullptr);
            const bool devices_listed = !backend->devices().empty();
            const std::string name = backend->name();
            std::exit(devices_listed && (name == "alsa" || name == "null") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvane::mediaengine
