// DLWaveWriter: creates a wave file with a complete header ("RIFF" "WAVE", "fmt ", "fact", "data") and
// no samples. The render, recording, section-splitting and stem-merging code then appends sample data
// and patches the sizes through a handle of its own. For a PCM format the header is 60 bytes.
// Relies on platform/mmio.h. No locks: callers serialise the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/wave/wave_format.h"
#include "platform/mmio.h"

// The one mode the system uses: create (or truncate) the file and write the header; the caller closes
// the writer straight away.
constexpr uint32_t kWaveWriterModeHeader = 2;
// Result of DLWaveWriterOpen when the file cannot be created or its header written.
constexpr int32_t kWaveWriterOpenFailed = -1;
// Result of DLWaveWriterClose for a writer without an open file.
constexpr uint32_t kWaveWriterNotOpen = 0x800401F0u;

// One wave writer. Made ready by DLWaveWriterInit; its destructor closes it and frees the format block
// unless the memory flag is set.
struct DLWaveWriter {
    WaveFormat* format = nullptr;     // format block, used only when reading; freed with HeapFree
    HMMIO handle = nullptr;
    MmioChunkInfo chunk{};            // the chunk being written ("data" once the header is done)
    MmioChunkInfo riffChunk{};
    uint32_t sampleDataSize = 0;
    MmioFileInfo fileInfo{};          // the buffer state after the header
    uint32_t mode = 0;                // kWaveWriterModeHeader
    bool fromMemory = false;          // memory-source flag
    const uint8_t* memoryStart = nullptr;
    const uint8_t* memoryCurrent = nullptr;
    uint32_t memorySize = 0;
    uint8_t* resourceBuffer = nullptr;

    DLWaveWriter() = default;
    ~DLWaveWriter();
    DLWaveWriter(const DLWaveWriter&) = delete;
    DLWaveWriter& operator=(const DLWaveWriter&) = delete;
};

// Clears the handle, format block, sample data size, memory flag and resource buffer.
void DLWaveWriterInit(DLWaveWriter* writer);

// Mode 2: creates (or truncates) the file at path and writes "RIFF"/"WAVE", a "fmt " chunk with the
// 20-byte record (tag 1) or 20 + extensionSize bytes (other tags; padded to even), a "fact" chunk and
// the "data" chunk header. 0, or kWaveWriterOpenFailed (the file is then closed, possibly left
// partly written).
int32_t DLWaveWriterOpen(DLWaveWriter* writer, const char16_t* path, const WaveFormat* format, uint32_t mode);

// Mode 2: writes the chunk sizes (data 0, RIFF length - 8), sets the "fact" count to 0 and closes the
// file. 0 (also when a step on the way failed, leaving the file as far as it was written), or
// kWaveWriterNotOpen when the writer has no open file.
uint32_t DLWaveWriterClose(DLWaveWriter* writer);

// Creates each file of paths (an old file is replaced) with the format's header and no samples, in
// order. 0 when every file was made; 1 at the first that cannot be written, which is then deleted (the
// files made before it stay). The caller holds the lock that guards the files.
int32_t DLWaveWriterCreateEmptyFiles(const std::vector<std::u16string>& paths, const WaveFormat& format);
