// Copying a section of a wave file: the reader finds the samples, the section is cut to them, and the
// bytes go to the new file under a 44-byte header in blocks of 4096 bytes.
// Relies on document/wave/wave_reader.h and the file layer. No locks of its own.
#include "media/wave_section_copy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "document/wave/wave_reader.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"

namespace {

constexpr uint32_t kCopyBlockBytes = 4096;

}  // namespace

int32_t WaveSectionCopy(const char16_t* sourcePath, const char16_t* outputPath, const WaveFormat& format,
                        uint16_t channels, uint32_t startFrame, uint32_t endFrame) {
    DLWaveReader reader;
    if (DLWaveReaderOpen(&reader, sourcePath, 0) != 0) return 0;
    // The section ends with the samples that are there, and never before it starts.
    endFrame = std::min(endFrame, reader.sampleCount);
    startFrame = std::min(startFrame, endFrame);
    const uint32_t bits = format.bitsPerSample;
    // Positions are worked out in 64 bits: frame * channels * bits passes 32 bits half an hour into a
    // 48 kHz stereo 24-bit track, long before the byte position itself does.
    const uint64_t frameBits = static_cast<uint64_t>(channels) * bits;
    const uint64_t startByte64 = startFrame * frameBits / 8;
    const uint64_t endByte64 = endFrame * frameBits / 8;
    if (endByte64 > 0xFFFFFFFFull) {
        // Only a header with more channels or bits than the source can get here; a wave file's
        // sizes could not hold it.
        DLWaveReaderClose(&reader);
        return 0;
    }
    const uint32_t startByte = static_cast<uint32_t>(startByte64);
    const uint32_t endByte = static_cast<uint32_t>(endByte64);
    const uint32_t dataBytes = endByte - startByte;

    FILE* output = OpenFile(outputPath, kFileModeWrite, false, 0);
    if (output == nullptr) {
        DLWaveReaderClose(&reader);
        return 0;
    }
    const uint32_t blockAlign = channels * bits / 8;
    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    PutUInt32LE(header + 4, dataBytes + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutUInt32LE(header + 16, 16);
    PutUInt16LE(header + 20, format.formatTag);
    PutUInt16LE(header + 22, channels);
    PutUInt32LE(header + 24, format.sampleRate);
    PutUInt32LE(header + 28, format.sampleRate * blockAlign);
    PutUInt16LE(header + 32, blockAlign);
    PutUInt16LE(header + 34, bits);
    std::memcpy(header + 36, "data", 4);
    PutUInt32LE(header + 40, dataBytes);
    bool written = WriteBytes(output, header, sizeof(header)) == nullptr;

    std::vector<uint8_t> block(kCopyBlockBytes);
    for (uint32_t position = startByte; written && position < endByte; position += kCopyBlockBytes) {
        const uint32_t count = std::min(kCopyBlockBytes, endByte - position);
        mmioFlush(reader.handle, MMIO_EMPTYBUF);
        mmioSeek(reader.handle, static_cast<int64_t>(reader.dataOffset) + position, SEEK_SET);
        const int64_t got = mmioRead(reader.handle, block.data(), count);
        written = got == count && WriteBytes(output, block.data(), count) == nullptr;
    }
    written = (CloseFile(output) == nullptr) && written;
    DLWaveReaderClose(&reader);
    return written ? 1 : 0;
}
