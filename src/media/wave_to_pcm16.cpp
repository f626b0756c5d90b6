// WavWriteFromStream: the 16-bit PCM copy of an 8-, 24- or 32-bit wave file, held whole in memory.
// Relies on media/mmio.h for the source and platform/file_layer.h for the output.
// No locks; any thread.
#include "media/wave_to_pcm16.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/byte_order_io.h"
#include "platform/file_layer.h"

namespace {

int16_t FloatTo16(float value) {
    if (std::isnan(value)) return 0;
    // Louder-than-full-scale floats are held at the limits rather than wrapped into noise.
    const double scaled = std::round(static_cast<double>(value) * 32767.0);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// Converts count samples of the given width into 16-bit values; false for a width it cannot take.
bool ConvertTo16(const uint8_t* source, uint16_t bits, uint16_t formatTag, size_t count, int16_t* out) {
    switch (bits) {
        case 8:
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>((source[i] - 128) * 256);
            return true;
        case 24:
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* sample = source + 3 * i;
                out[i] = static_cast<int16_t>(sample[1] | (sample[2] << 8));
            }
            return true;
        case 32:
            for (size_t i = 0; i < count; ++i) {
                if (formatTag == 1) {
                    int32_t value;
                    std::memcpy(&value, source + 4 * i, 4);
                    out[i] = static_cast<int16_t>(value / 65536);
                } else {
                    float value;
                    std::memcpy(&value, source + 4 * i, 4);
                    out[i] = FloatTo16(value);
                }
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

uint32_t WavWriteFromStream(DLWaveReader* reader, const char16_t* outputPath) {
    if (reader == nullptr || reader->format == nullptr) return kWaveCopyFailed;
    const WaveFormat& format = *reader->format;
    const uint16_t channels = format.channels;
    const uint32_t frames = reader->sampleCount;
    const size_t sampleCount = static_cast<size_t>(frames) * channels;
    const size_t sourceBytes = std::max<size_t>(reader->dataSize, sampleCount * ((format.bitsPerSample + 7) / 8));

    std::vector<uint8_t> source(sourceBytes, 0);
    mmioFlush(reader->handle, MMIO_EMPTYBUF);
    mmioSeek(reader->handle, reader->dataOffset, SEEK_SET);
    mmioRead(reader->handle, source.data(), reader->dataSize);

    FILE* output = OpenFile(outputPath, kFileModeWrite, false, 0);
    if (output == nullptr) return kWaveCopyFailed;

    const uint32_t dataBytes = frames * channels * 2u;
    std::vector<uint8_t> bytes(44);
    std::memcpy(bytes.data(), "RIFF", 4);
    PutUInt32LE(&bytes[4], 36 + dataBytes);
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    PutUInt32LE(&bytes[16], 16);
    PutUInt16LE(&bytes[20], 1);
    PutUInt16LE(&bytes[22], channels);
    PutUInt32LE(&bytes[24], format.sampleRate);
    PutUInt32LE(&bytes[28], format.sampleRate * channels * 2u);
    PutUInt16LE(&bytes[32], static_cast<uint16_t>(channels * 2));
    PutUInt16LE(&bytes[34], 16);
    std::memcpy(&bytes[36], "data", 4);
    PutUInt32LE(&bytes[40], dataBytes);

    std::vector<int16_t> converted(sampleCount);
    if (ConvertTo16(source.data(), format.bitsPerSample, format.formatTag, sampleCount, converted.data())) {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(converted.data());
        bytes.insert(bytes.end(), raw, raw + sampleCount * 2);
    }
    const bool written = WriteBytes(output, bytes.data(), bytes.size()) == nullptr;
    const bool closed = CloseFile(output) == nullptr;
    return (written && closed) ? 0 : kWaveCopyFailed;
}
