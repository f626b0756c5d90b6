// Encoded audio seeds, made with the codec libraries the program uses through the media tests' codec
// fixtures (tests/media/codec_fixtures.h): a short tone as MP3, FLAC (native and in Ogg) and Ogg
// Vorbis; the media import's seeds are an AIFF built from its layout, an MP3 and a WAVE file.
#include "seeds/seed_corpus.h"

#include <cstdio>

#include "media/codec_fixtures.h"

namespace {

constexpr uint32_t kRate = 8000;
constexpr uint32_t kFrames = 1200;

// Writes folder/name through the fixture, then keeps it only when it was made.
template <typename Write>
void Encoded(const std::string& folder, const std::string& name, Write write) {
    const std::string path = folder + "/" + name;
    if (!write(path)) std::remove(path.c_str());
}

// An AIFF file (big-endian): "FORM", "AIFF", a "COMM" chunk with the rate as an 80-bit float, "SSND".
std::vector<uint8_t> Aiff(uint16_t channels, uint32_t frames) {
    SeedBytes comm;
    comm.U16Be(channels).U32Be(frames).U16Be(16);
    // 8000 Hz as an 80-bit extended float: exponent 16383 + 12, mantissa 8000 << 51.
    comm.U16Be(16383 + 12).U32Be(0xFA000000u).U32Be(0);
    SeedBytes ssnd;
    ssnd.U32Be(0).U32Be(0);
    for (uint32_t i = 0; i < frames * channels; ++i) ssnd.U16Be(static_cast<uint16_t>((i * 1237u) & 0x3FFF));
    SeedBytes body;
    body.Text("AIFF").Text("COMM").U32Be(static_cast<uint32_t>(comm.bytes.size()));
    body.bytes.insert(body.bytes.end(), comm.bytes.begin(), comm.bytes.end());
    body.Text("SSND").U32Be(static_cast<uint32_t>(ssnd.bytes.size()));
    body.bytes.insert(body.bytes.end(), ssnd.bytes.begin(), ssnd.bytes.end());
    SeedBytes file;
    file.Text("FORM").U32Be(static_cast<uint32_t>(body.bytes.size()));
    file.bytes.insert(file.bytes.end(), body.bytes.begin(), body.bytes.end());
    return file.bytes;
}

}  // namespace

void WriteMp3Seeds(const std::string& folder) {
    Encoded(folder, "tone_mono.mp3", [](const std::string& path) {
        return WriteMp3Fixture(path, SineFrames(kFrames, 1, kRate, 440.0, 0.5), 1, kRate);
    });
    Encoded(folder, "tone_stereo.mp3", [](const std::string& path) {
        return WriteMp3Fixture(path, SineFrames(kFrames, 2, kRate, 330.0, 0.5), 2, kRate);
    });
}

void WriteFlacSeeds(const std::string& folder) {
    Encoded(folder, "tone16_mono.flac", [](const std::string& path) {
        return WriteFlacFixture(path, SineInts(kFrames, 1, kRate, 440.0, 0.5, 16), 1, 16, kRate, false, true);
    });
    Encoded(folder, "tone24_stereo.flac", [](const std::string& path) {
        return WriteFlacFixture(path, SineInts(400, 2, kRate, 440.0, 0.5, 24), 2, 24, kRate, false, true);
    });
    Encoded(folder, "tone8_in_ogg.oga", [](const std::string& path) {
        return WriteFlacFixture(path, SineInts(kFrames, 1, kRate, 440.0, 0.5, 8), 1, 8, kRate, true, true);
    });
}

void WriteOggSeeds(const std::string& folder) {
    Encoded(folder, "tone_mono.ogg", [](const std::string& path) {
        return WriteVorbisFixture(path, SineFrames(kFrames, 1, kRate, 440.0, 0.5), 1, kRate);
    });
}

void WriteMediaImportSeeds(const std::string& folder) {
    WriteSeed(folder, "tone_stereo.aiff", Aiff(2, 256));
    WriteSeed(folder, "tone_mono.wav", ToneWave(400));
    Encoded(folder, "tone_mono.mp3", [](const std::string& path) {
        return WriteMp3Fixture(path, SineFrames(kFrames, 1, kRate, 440.0, 0.5), 1, kRate);
    });
}
