// WavWriteFromStream: the 16-bit PCM copy of an 8-, 24- or 32-bit wave file, held whole in memory,
// sized from the sample bytes present, never from the header's claims.
// Relies on platform/mmio.h for the source and platform/file_layer.h for the output.
// No locks; any thread.
#include "document/wave/wave_to_pcm16.h"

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
    const uint64_t channels = format.channels;
    const uint64_t bits = format.bitsPerSample;
    // Formats no source can have, and widths there is no conversion for, are refused before anything
    // is made: a damaged header must not size the buffers.
    if (channels == 0 || channels > kMaxSourceChannels) return kWaveCopyFailed;
    if (bits != 8 && bits != 24 && bits != 32) return kWaveCopyFailed;
    // The buffers follow the bytes present: whole frames of the reader's data, never more frames than
    // the header claims.
    const uint64_t frameBytes = channels * (bits / 8);
    const uint64_t frames = std::min<uint64_t>(reader->sampleCount, reader->dataSize / frameBytes);
    const uint64_t sampleCount = frames * channels;
    const uint64_t dataBytes = sampleCount * 2;
    // The copy's RIFF sizes are 32-bit fields.
    if (36 + dataBytes > 0xFFFFFFFFu) return kWaveCopyFailed;

    std::vector<uint8_t> source(static_cast<size_t>(frames * frameBytes), 0);
    mmioFlush(reader->handle, MMIO_EMPTYBUF);
    mmioSeek(reader->handle, reader->dataOffset, SEEK_SET);
    mmioRead(reader->handle, source.data(), static_cast<int64_t>(source.size()));

    FILE* output = OpenFile(outputPath, kFileModeWrite, false, 0);
    if (output == nullptr) return kWaveCopyFailed;

    std::vector<uint8_t> bytes(44);
    std::memcpy(bytes.data(), "RIFF", 4);
    PutUInt32LE(&bytes[4], static_cast<uint32_t>(36 + dataBytes));
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    PutUInt32LE(&bytes[16], 16);
    PutUInt16LE(&bytes[20], 1);
    PutUInt16LE(&bytes[22], static_cast<uint16_t>(channels));
    PutUInt32LE(&bytes[24], format.sampleRate);
    PutUInt32LE(&bytes[28], format.sampleRate * static_cast<uint32_t>(channels) * 2u);
    PutUInt16LE(&bytes[32], static_cast<uint16_t>(channels * 2));
    PutUInt16LE(&bytes[34], 16);
    std::memcpy(&bytes[36], "data", 4);
    PutUInt32LE(&bytes[40], static_cast<uint32_t>(dataBytes));

    std::vector<int16_t> converted(static_cast<size_t>(sampleCount));
    ConvertTo16(source.data(), static_cast<uint16_t>(bits), format.formatTag, converted.size(), converted.data());
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(converted.data());
    bytes.insert(bytes.end(), raw, raw + dataBytes);
    const bool written = WriteBytes(output, bytes.data(), bytes.size()) == nullptr;
    const bool closed = CloseFile(output) == nullptr;
    return (written && closed) ? 0 : kWaveCopyFailed;
}
