// orvane-ringtone-convert d <input> <output.wav>
// Converts a downloaded ring tone into a 16-bit PCM WAVE file (mono, 16 kHz). The output is
// written beside as a temporary file and renamed into place, so a failed run leaves no half
// tone behind. Exit code 0 on success, 1 on a conversion error, 2 on a wrong command line.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "mediaengine/wav_file.h"
#include "tools/ringtone-convert/audio_decoder.h"

namespace {

int Convert(const std::filesystem::path& input, const std::filesystem::path& output) {
    const orvane::tools::PcmFormat format;
    std::filesystem::path partial = output;
    partial += ".part";
    std::string error;
    bool ok = false;
    {
        auto writer = orvane::mediaengine::WavWriter::create(partial, format.sampleRateHz,
                                                             format.channels, &error);
        if (writer) {
            ok = orvane::tools::DecodeToPcm(
                input, format, [&](std::span<const int16_t> s) { return writer->write(s); }, error);
            if (ok && writer->dataBytes() == 0) {
                ok = false;
                error = "no audio in " + input.string();
            }
        }
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(partial, output, ec);
        if (ec) {
            error = "cannot rename to " + output.string() + ": " + ec.message();
            ok = false;
        }
    }
    if (!ok) {
        std::filesystem::remove(partial, ec);
        std::fprintf(stderr, "orvane-ringtone-convert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "d") {
        std::fprintf(stderr, "usage: %s d <input> <output.wav>\n", argc > 0 ? argv[0] : "convert");
        return 2;
    }
    return Convert(argv[2], argv[3]);
}
