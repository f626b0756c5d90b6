// DLWaveWriter: the header of a new wave file, written chunk by chunk through the multimedia file
// layer so that each ascend fixes its chunk's size. Relies on platform/mmio.h and
// platform/memory_blocks.h. No locks.
#include "document/wave/wave_writer.h"

#include <cstdio>

#include "platform/file_operations.h"
#include "platform/memory_blocks.h"

namespace {

constexpr uint32_t kFourCCWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFourCCFormat = MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kFourCCFact = MakeFourCC('f', 'a', 'c', 't');
constexpr uint32_t kFourCCData = MakeFourCC('d', 'a', 't', 'a');

// Clears the handle as well as closing it, so the destructor's own close finds nothing open, and
// the caller can delete the partial file afterwards.
int32_t FailOpen(DLWaveWriter* writer) {
    mmioClose(writer->handle);
    writer->handle = nullptr;
    return kWaveWriterOpenFailed;
}

}  // namespace

// After an explicit DLWaveWriterClose the handle is already null, so the close here does nothing a
// second time.
DLWaveWriter::~DLWaveWriter() {
    DLWaveWriterClose(this);
    if (!fromMemory && format != nullptr) {
        HeapFree(GetProcessHeap(), 0, format);
        format = nullptr;
    }
}

// Overwrites the fields without releasing them, so it must not run on a writer that still has an
// open file or owns a format block.
void DLWaveWriterInit(DLWaveWriter* writer) {
    writer->handle = nullptr;
    writer->format = nullptr;
    writer->sampleDataSize = 0;
    writer->fromMemory = false;
    writer->resourceBuffer = nullptr;
}

int32_t DLWaveWriterOpen(DLWaveWriter* writer, const char16_t* path, const WaveFormat* format, uint32_t mode) {
    if (writer == nullptr || format == nullptr) return kWaveWriterOpenFailed;
    writer->mode = mode;
    // Refused before mmioOpen, so an unsupported mode cannot truncate an existing file at path.
    if (mode != kWaveWriterModeHeader) return kWaveWriterOpenFailed;
    writer->handle = mmioOpen(path, nullptr, MMIO_ALLOCBUF | MMIO_CREATE | MMIO_READWRITE);
    if (writer->handle == nullptr) return kWaveWriterOpenFailed;
    HMMIO handle = writer->handle;

    writer->riffChunk = MmioChunkInfo{};
    writer->riffChunk.formType = kFourCCWave;
    if (mmioCreateChunk(handle, &writer->riffChunk, MMIO_CREATERIFF) != 0) return FailOpen(writer);

    writer->chunk = MmioChunkInfo{};
    writer->chunk.id = kFourCCFormat;
    // Provisional: the ascend corrects it from the bytes written, for example to 42 for a non-PCM
    // format with an extensionSize of 22.
    writer->chunk.size = sizeof(WaveFormat);
    if (mmioCreateChunk(handle, &writer->chunk, 0) != 0) return FailOpen(writer);
    // PCM keeps the plain 20-byte record; other tags carry their extension bytes after it.
    int64_t formatBytes = sizeof(WaveFormat);
    if (format->formatTag != kWaveFormatPcm) formatBytes += format->extensionSize;
    // For non-PCM tags this reads past the struct, so the extension bytes must directly follow the
    // record in the caller's memory.
    if (mmioWrite(handle, format, formatBytes) != formatBytes) return FailOpen(writer);
    if (mmioAscend(handle, &writer->chunk, 0) != 0) return FailOpen(writer);

    writer->chunk = MmioChunkInfo{};
    writer->chunk.id = kFourCCFact;
    if (mmioCreateChunk(handle, &writer->chunk, 0) != 0) return FailOpen(writer);
    // Placeholder count that DLWaveWriterClose later overwrites with zeros.
    const uint8_t unknownCount[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (mmioWrite(handle, unknownCount, 4) != 4) return FailOpen(writer);
    if (mmioAscend(handle, &writer->chunk, 0) != 0) return FailOpen(writer);

    writer->chunk = MmioChunkInfo{};
    writer->chunk.id = kFourCCData;
    if (mmioCreateChunk(handle, &writer->chunk, 0) != 0) return FailOpen(writer);
    // Taken after the last header write, because DLWaveWriterClose hands this buffer state back
    // through mmioSetInfo.
    mmioGetInfo(handle, &writer->fileInfo);
    return 0;
}

uint32_t DLWaveWriterClose(DLWaveWriter* writer) {
    if (writer == nullptr || writer->handle == nullptr) return kWaveWriterNotOpen;
    HMMIO handle = writer->handle;
    // Cleared before any step can fail, so a repeated close returns kWaveWriterNotOpen.
    writer->handle = nullptr;

    writer->fileInfo.flags |= MMIO_DIRTY;
    bool ok = mmioSetInfo(handle, &writer->fileInfo) == 0;
    // The inner chunk must be ascended before the RIFF chunk that contains it. For PCM the header
    // is 12 + 28 + 12 + 8 = 60 bytes, giving a RIFF size of 52.
    ok = ok && mmioAscend(handle, &writer->chunk, 0) == 0;
    ok = ok && mmioAscend(handle, &writer->riffChunk, 0) == 0;
    ok = ok && mmioFlush(handle, MMIO_EMPTYBUF) == 0;
    ok = ok && mmioSeek(handle, 0, SEEK_SET) == 0;
    // Descending again from offset 0 refills riffChunk, which then bounds the search for "fact".
    ok = ok && mmioDescend(handle, &writer->riffChunk, nullptr, 0) == 0;
    if (ok) {
        MmioChunkInfo fact{};
        fact.id = kFourCCFact;
        if (mmioDescend(handle, &fact, &writer->riffChunk, MMIO_FINDCHUNK) == 0) {
            const uint8_t zeroCount[4] = {0, 0, 0, 0};
            if (mmioWrite(handle, zeroCount, 4) == 4) mmioAscend(handle, &fact, 0);
        }
        mmioAscend(handle, &writer->riffChunk, 0);
    }
    // Reached whichever step failed, so the handle is not leaked.
    mmioClose(handle);
    return 0;
}

int32_t DLWaveWriterCreateEmptyFiles(const std::vector<std::u16string>& paths, const WaveFormat& format) {
    for (const std::u16string& file : paths) {
        DLWaveWriter writer;
        DLWaveWriterInit(&writer);
        if (DLWaveWriterOpen(&writer, file.c_str(), &format, kWaveWriterModeHeader) != 0) {
            // The failed open has already closed its handle, so the file is no longer held when it
            // is deleted.
            if (FileExists(file.c_str()) != 0) DeleteFileChecked(file.c_str());
            return 1;
        }
        DLWaveWriterClose(&writer);
    }
    return 0;
}
