// The output format of rendered audio (see output_format.h).
#include "render/output_format.h"

// Holds the format record that sizes all rendered audio and converts durations to samples and
// bytes by it. Setting the playback format fills this record through the same builder that can
// fill any other, and the conversions read the rate in force at the call, so results computed
// before a change no longer fit.
WaveFormat OutputFormat = {kWaveFormatPcm, 2, kDefaultOutputRate, kDefaultOutputRate * 4, 4, 16, 0, 0};

bool IsOutputSampleWidth(uint32_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

bool MakeOutputFormat(WaveFormat* format, uint32_t rate, uint32_t channels, uint32_t bits) {
    if (rate == 0) rate = kDefaultOutputRate;
    if (channels == 0) channels = kDefaultOutputChannels;
    if (bits == 0) bits = kDefaultOutputBits;
    if (format == nullptr || !IsOutputSampleWidth(bits)) return false;
    // Clamped before the 16-bit cast below; otherwise 65537 channels would wrap to 1.
    if (channels > kMaxOutputChannels) channels = kMaxOutputChannels;
    WaveFormat made{};
    made.formatTag = bits == 32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    made.channels = static_cast<uint16_t>(channels);
    made.sampleRate = rate;
    made.blockAlign = static_cast<uint16_t>(bits / 8 * channels);
    made.avgBytesPerSecond = rate * made.blockAlign;
    made.bitsPerSample = static_cast<uint16_t>(bits);
    *format = made;
    return true;
}

bool DLSetPlaybackFormat(uint32_t rate, uint32_t channels, uint32_t bits) {
    return MakeOutputFormat(&OutputFormat, rate, channels, bits);
}

int32_t SecondsToSamples(double seconds) {
    // Negative times round differently: at 48000 Hz, -1 s gives -47999.
    return static_cast<int32_t>(seconds * OutputFormat.sampleRate + 0.5);
}

int32_t SecondsToBufferBytes(int32_t n, double seconds) { return n * SecondsToSamples(seconds) * 4; }
