// Writes the built-in WAVE resources as a C++ source file: the twelve dial-pad key tones (the
// DTMF pair of each key, 100 ms) and the ring-back tone. Pure arithmetic, so every build makes
// the same bytes.
//
// Usage: generate_builtin_sounds OUTPUT.cpp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct KeyTone {
    int resource_id;
    char key;
    double low_hz;
    double high_hz;
};

// DTMF row and column frequencies of each key.
constexpr KeyTone kKeyTones[] = {
    {143, '1', 697, 1209}, {144, '2', 697, 1336}, {145, '3', 697, 1477}, {146, '4', 770, 1209},
    {147, '5', 770, 1336}, {148, '6', 770, 1477}, {149, '7', 852, 1209}, {150, '8', 852, 1336},
    {151, '9', 852, 1477}, {155, '0', 941, 1336}, {152, '#', 941, 1477}, {167, '*', 941, 1209},
};

constexpr int kKeyToneRateHz = 8000;          // the rate the player opens the device with
constexpr int kKeyToneDeclaredRateHz = 8012;  // the rate the files have always declared
constexpr int kKeyToneSamples = 801;
constexpr size_t kKeyToneFileBytes = 1768;

constexpr int kRingResourceId = 195;
constexpr int kRingRateHz = 11025;
// Ringing tone within the ITU-T E.180 ranges: 425 Hz, 1 s on, 3.3 s off, two cycles, so the
// looped file keeps the cadence.
constexpr double kRingHz = 425;
constexpr double kRingOnSeconds = 1.0;
constexpr double kRingOffSeconds = 3.3;
constexpr int kRingCycles = 2;

using Bytes = std::string;  // raw bytes

void put16(Bytes& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putId(Bytes& out, const char* id) {
    out.append(id, 4);
}
void putText(Bytes& out, const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        out.push_back(i < text.size() ? text[i] : '\0');
    }
}

// A raised-cosine fade over `ramp` samples at both ends keeps the tone free of clicks.
double envelope(int i, int length, int ramp) {
    const int edge = std::min(i, length - 1 - i);
    if (edge >= ramp) {
        return 1.0;
    }
    return 0.5 - 0.5 * std::cos(std::numbers::pi * edge / ramp);
}

std::vector<int16_t> tonePair(double f1, double f2, int rate, int length, double amplitude) {
    std::vector<int16_t> out(static_cast<size_t>(length));
    const int ramp = rate / 200;  // 5 ms
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        const double v = std::sin(2 * std::numbers::pi * f1 * t) +
                         (f2 > 0 ? std::sin(2 * std::numbers::pi * f2 * t) : 0.0);
        out[size_t(i)] = int16_t(std::lround(amplitude * envelope(i, length, ramp) * v));
    }
    return out;
}

Bytes waveFile(const std::vector<int16_t>& samples, uint32_t declared_rate, const Bytes& info) {
    Bytes body;
    putId(body, "WAVE");
    putId(body, "fmt ");
    put32(body, 18);
    put16(body, 1);  // PCM
    put16(body, 1);  // mono
    put32(body, declared_rate);
    put32(body, declared_rate * 2);
    put16(body, 2);
    put16(body, 16);
    put16(body, 0);  // no extra format bytes
    putId(body, "data");
    put32(body, uint32_t(samples.size() * 2));
    for (const int16_t s : samples) {
        put16(body, uint16_t(s));
    }
    body += info;
    Bytes file;
    putId(file, "RIFF");
    put32(file, uint32_t(body.size()));
    file += body;
    return file;
}

// A LIST INFO chunk naming the sound, padded to `size` bytes in all.
Bytes infoList(const std::string& name, size_t size) {
    constexpr size_t kNameBytes = 24;
    Bytes list;
    putId(list, "LIST");
    put32(list, uint32_t(size - 8));
    putId(list, "INFO");
    putId(list, "INAM");
    put32(list, kNameBytes);
    putText(list, name, kNameBytes);
    const size_t software_bytes = size - list.size() - 8;
    putId(list, "ISFT");
    put32(list, uint32_t(software_bytes));
    putText(list, "Orvane sound generator", software_bytes);
    return list;
}

struct Resource {
    int id;
    Bytes bytes;
};

std::vector<Resource> makeResources() {
    std::vector<Resource> resources;
    for (const KeyTone& tone : kKeyTones) {
        const auto samples =
            tonePair(tone.low_hz, tone.high_hz, kKeyToneRateHz, kKeyToneSamples, 7000);
        const size_t plain = 12 + 26 + 8 + samples.size() * 2;
        Bytes file =
            waveFile(samples, kKeyToneDeclaredRateHz,
                     infoList(std::string("Key tone ") + tone.key, kKeyToneFileBytes - plain));
        resources.push_back({tone.resource_id, std::move(file)});
    }
    const int on = int(kRingOnSeconds * kRingRateHz);
    const int off = int(std::lround(kRingOffSeconds * kRingRateHz));
    std::vector<int16_t> ring;
    for (int cycle = 0; cycle < kRingCycles; ++cycle) {
        const auto burst = tonePair(kRingHz, 0, kRingRateHz, on, 9000);
        ring.insert(ring.end(), burst.begin(), burst.end());
        ring.insert(ring.end(), size_t(off), int16_t(0));
    }
    resources.push_back({kRingResourceId, waveFile(ring, kRingRateHz, {})});
    return resources;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const auto resources = makeResources();
    for (const auto& r : resources) {
        if (r.id != kRingResourceId && r.bytes.size() != kKeyToneFileBytes) {
            std::fprintf(stderr, "key tone %d has %zu bytes\n", r.id, r.bytes.size());
            return 1;
        }
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated by generate_builtin_sounds; do not edit.\n"
                 "#include \"media/builtin_sounds.h\"\n\n"
                 "namespace orvane::media {\nnamespace {\n\n");
    for (const auto& r : resources) {
        std::fprintf(out, "const uint8_t kWave%d[] = {", r.id);
        for (size_t i = 0; i < r.bytes.size(); ++i) {
            std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", unsigned(uint8_t(r.bytes[i])));
        }
        std::fprintf(out, "\n};\n\n");
    }
    std::fprintf(out, "const WaveResource kResources[] = {\n");
    for (const auto& r : resources) {
        std::fprintf(out, "    {%d, {kWave%d, sizeof kWave%d}},\n", r.id, r.id, r.id);
    }
    std::fprintf(out,
                 "};\n\n}  // namespace\n\n"
                 "std::span<const WaveResource> BuiltinWaveResources() { return kResources; }\n\n"
                 "}  // namespace orvane::media\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
