// DLWaveReader: the chunk scan of a RIFF/WAVE file, the sample count and data size it gives, and the
// cut of files shorter than their headers say to the whole frames present.
// Relies on platform/mmio.h and platform/memory_blocks.h (the format block). No locks.
#include "document/wave/wave_reader.h"

#include <algorithm>
#include <cstdio>

#include "platform/memory_blocks.h"

namespace {

constexpr uint32_t kFourCCWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFourCCFormat = MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kFourCCFact = MakeFourCC('f', 'a', 'c', 't');
constexpr uint32_t kFourCCData = MakeFourCC('d', 'a', 't', 'a');

void ClearReader(DLWaveReader* reader, uint32_t mode) {
    *reader = DLWaveReader{};
    reader->mode = mode;
    reader->sampleCount = kWaveFieldAbsent;
    reader->dataSizeFieldOffset = kWaveFieldAbsent;
    reader->factValueOffset = kWaveFieldAbsent;
}

int32_t FailOpen(DLWaveReader* reader, int32_t code) {
    DLWaveReaderClose(reader);
    return code;
}

}  // namespace

int32_t DLWaveReaderOpen(DLWaveReader* reader, const char16_t* path, uint32_t mode) {
    if (reader == nullptr) return kWaveReaderNoRecord;
    ClearReader(reader, mode);
    reader->handle = mmioOpen(path, nullptr, MMIO_ALLOCBUF);
    if (reader->handle == nullptr) return kWaveReaderCannotRead;
    HMMIO handle = reader->handle;
    const int64_t fileLength = handle->Length();

    MmioChunkInfo riff{};
    riff.formType = kFourCCWave;
    if (mmioDescend(handle, &riff, nullptr, MMIO_FINDRIFF) != 0) {
        return FailOpen(reader, kWaveReaderCannotRead);
    }
    const uint32_t riffEnd = riff.dataOffset + riff.size;

    bool sawFact = false;
    bool sawData = false;
    MmioChunkInfo chunk{};
    while (mmioDescend(handle, &chunk, &riff, 0) == 0) {
        if (chunk.dataOffset + chunk.size > riffEnd) {
            // A trailing chunk that claims more than the file's RIFF size is ignored once the
            // format and the samples are known; before that the file cannot be trusted.
            if (reader->format != nullptr && sawData) break;
            return FailOpen(reader, kWaveReaderCorrupt);
        }
        if (chunk.id == kFourCCFact && !sawFact) {
            sawFact = true;
            reader->factValueOffset = chunk.dataOffset;
            uint8_t bytes[4] = {};
            mmioRead(handle, bytes, 4);
            reader->sampleCount = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                  (static_cast<uint32_t>(bytes[2]) << 16) |
                                  (static_cast<uint32_t>(bytes[3]) << 24);
        } else if (chunk.id == kFourCCData) {
            sawData = true;
            // An empty "data" chunk can be replaced by a later one.
            if (reader->dataSize == 0) {
                reader->dataSizeFieldOffset = chunk.dataOffset - 4;
                reader->dataOffset = chunk.dataOffset;
                reader->dataSize = chunk.size;
            }
        } else if (chunk.id == kFourCCFormat && reader->format == nullptr) {
            // A "fmt " chunk longer than the file cannot be read whole; refuse it before allocating.
            if (static_cast<int64_t>(chunk.dataOffset) + chunk.size > fileLength) {
                return FailOpen(reader, kWaveReaderCannotRead);
            }
            const size_t blockSize = std::max<size_t>(chunk.size, sizeof(WaveFormat));
            reader->format = static_cast<WaveFormat*>(HeapAlloc(GetProcessHeap(), kHeapZeroMemory, blockSize));
            if (reader->format == nullptr) return FailOpen(reader, kWaveReaderNoMemory);
            if (mmioRead(handle, reader->format, chunk.size) != chunk.size) {
                return FailOpen(reader, kWaveReaderCannotRead);
            }
        }
        mmioAscend(handle, &chunk, 0);
    }

    if (reader->format == nullptr) return FailOpen(reader, kWaveReaderNoFormat);
    const WaveFormat& format = *reader->format;
    if (!sawFact) {
        const uint16_t tag = format.formatTag;
        if (tag != kWaveFormatPcm && tag != kWaveFormatIeeeFloat && tag != kWaveFormatExtensible) {
            return FailOpen(reader, kWaveReaderUnsupported);
        }
        reader->sampleCount = format.blockAlign != 0 ? reader->dataSize / format.blockAlign : 0;
    }

    // The size follows from the frame count, so a "fact" count overrides the "data" chunk's size. The
    // header's fields are unsigned and their product needs 64 bits (65535 channels of 65535 bits of
    // 2^32 frames): read as signed 16-bit values, a damaged header gave a negative size that slipped
    // past the cut below and reached the converters as a claim of gigabytes.
    const uint64_t channels = format.channels;
    const uint64_t bits = format.bitsPerSample;
    const uint64_t frameBits = channels * bits;
    uint64_t dataSize = frameBits * reader->sampleCount / 8;
    // The sizes of a RIFF file are 32-bit: bytes past what its fields can count are never samples.
    const uint64_t available = static_cast<uint64_t>(
        std::clamp<int64_t>(fileLength - static_cast<int64_t>(reader->dataOffset), 0, kWaveFieldAbsent));
    if (available < dataSize) {
        // A file cut short keeps the whole frames that are there.
        const uint64_t frames = frameBits > 0 ? (available / channels) * 8 / bits : 0;
        reader->sampleCount = static_cast<uint32_t>(frames);
        dataSize = frameBits * frames / 8;
    }
    reader->dataSize = static_cast<uint32_t>(dataSize);
    return 0;
}

int32_t DLWaveReaderClose(DLWaveReader* reader) {
    if (reader == nullptr) return kWaveReaderNoRecord;
    if (reader->handle != nullptr) {
        mmioClose(reader->handle);
        reader->handle = nullptr;
    }
    if (reader->format != nullptr) {
        HeapFree(GetProcessHeap(), 0, reader->format);
        reader->format = nullptr;
    }
    return 0;
}
