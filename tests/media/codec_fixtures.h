// Short encoded signals for the decoder and encoder tests, made here with the same codec libraries the
// program uses (LAME through its run-time binding, libFLAC, libvorbisenc), and wave files read back
// with the program's reader. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// frames * channels interleaved samples of a sine of the given frequency and peak amplitude (full
// scale 1.0); channel c is shifted by a quarter period per channel so channels differ.
std::vector<float> SineFrames(uint32_t frames, uint16_t channels, uint32_t rate, double frequency, double amplitude);
// The same signal as integers of the given width (rounded).
std::vector<int32_t> SineInts(uint32_t frames, uint16_t channels, uint32_t rate, double frequency, double amplitude,
                              uint32_t bits);

// An MP3 of the samples (128 kbit/s). False when LAME is not available or encoding fails.
bool WriteMp3Fixture(const std::string& path, const std::vector<float>& interleaved, uint16_t channels, uint32_t rate);
// A FLAC stream (native, or Ogg FLAC with inOgg) of the samples. withTotal false leaves the total-sample
// count in STREAMINFO at 0.
bool WriteFlacFixture(const std::string& path, const std::vector<int32_t>& interleaved, uint16_t channels,
                      uint32_t bits, uint32_t rate, bool inOgg, bool withTotal);
// An Ogg Vorbis stream of the samples (quality 0.5).
bool WriteVorbisFixture(const std::string& path, const std::vector<float>& interleaved, uint16_t channels, uint32_t rate);

// The samples of a wave file read with the program's reader: format values and the raw data.
struct WaveContents {
    int32_t openResult = -1;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint32_t frames = 0;
    std::vector<uint8_t> data;
};
WaveContents ReadWave(const std::u16string& path);
// 16-bit samples of a 16-bit wave's data.
std::vector<int16_t> Samples16(const WaveContents& wave);
// Root mean square of 16-bit samples as a fraction of full scale.
double Rms16(const std::vector<int16_t>& samples);
