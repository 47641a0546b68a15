/*
 * Checks which audio backend specifications selectAudioBackend accepts and the exact error text it
 * gives for the ones it rejects. A "file:" spec names a WAV to play as the microphone, optionally
 * followed by a comma and an output path; that WAV has to parse as RIFF/WAVE, so the test writes a
 * real one next to a junk file.
 */
#include "media/audio_option.h"

#include <gtest/gtest.h>

#include "mediaengine/wav_file.h"
#include "support/temp_dir.h"

namespace orvane::media {
namespace {

TEST(AudioOption, AcceptsTheBackendsAndRefusesTheRest) {
    test::TempDir dir;
    const auto mic = dir.path() / "mic.wav";
    // A short valid WAV: 80 silent samples at 8000 Hz, mono.
    mediaengine::WavWriter::create(mic, 8000, 1, nullptr)->write(std::vector<int16_t>(80));
    test::writeFile(dir.path() / "junk.wav", "not audio");
    std::string error;
    for (const std::string& good : std::vector<std::string>{
             "null", "pulse", "pulse:alsa_output.pci", "alsa:hw:0", "file:" + mic.string(),
             "file:" + mic.string() + "," + (dir.path() / "out.wav").string()}) {
        EXPECT_TRUE(selectAudioBackend(good, &error)) << good << ": " << error;
    }
    struct Bad {
        std::string backend_spec;
        std::string reason;
    };
    // "nullx" shows that backend names must match in full, not just as a prefix.
    for (const Bad& bad : {Bad{"speakers", "unknown audio backend: speakers"},
                           Bad{"file:", "file: needs a WAV file to play as the microphone"},
                           Bad{"file:" + (dir.path() / "junk.wav").string(),
                               (dir.path() / "junk.wav").string() + ": not a RIFF/WAVE file"},
                           Bad{"nullx", "unknown audio backend: nullx"}}) {
        EXPECT_FALSE(selectAudioBackend(bad.backend_spec, &error)) << bad.backend_spec;
        EXPECT_EQ(error, bad.reason);
    }
    // Called with no place for an error text.
    selectAudioBackend("null", nullptr);
}

}  // namespace
}  // namespace orvane::media
