// DLWaveReader: opens a RIFF/WAVE file through the multimedia file layer and finds its format, where
// its samples start, how many there are, and where the fields lie that writers patch later (the
// "data" size and the "fact" sample count). Callers read the fields directly and seek the handle to
// dataOffset + n to read samples. Relies on platform/mmio.h and platform/memory_blocks.h (the format
// block). No locks: callers serialise the files (the render file under the render-file lock).
#pragma once

#include <cstdint>

#include "document/wave/wave_format.h"
#include "platform/mmio.h"

// Results of DLWaveReaderOpen.
constexpr int32_t kWaveReaderNoFormat = 1;        // no "fmt " chunk
constexpr int32_t kWaveReaderNoRecord = 4;        // no reader record given
constexpr int32_t kWaveReaderCannotRead = 6;      // cannot open, not RIFF "WAVE", or "fmt " cut short
constexpr int32_t kWaveReaderNoMemory = 7;        // the format block cannot be allocated
constexpr int32_t kWaveReaderCorrupt = 8;         // a chunk runs past the RIFF chunk too early
constexpr int32_t kWaveReaderUnsupported = 12;    // no "fact" chunk and a tag other than 1, 3, 0xFFFE

// "Not known" / "not present" for the 32-bit fields below.
constexpr uint32_t kWaveFieldAbsent = 0xFFFFFFFFu;

// One open wave file. Cleared by DLWaveReaderOpen; closed by DLWaveReaderClose.
struct DLWaveReader {
    uint32_t mode;                // the caller's value, stored and not used
    HMMIO handle;                 // the open file (8192-byte buffer), or null
    uint32_t dataOffset;          // file offset of the first sample byte
    uint32_t dataSize;            // bytes of whole frames present: channels * bits * sampleCount / 8
    uint32_t sampleCount;         // frames; kWaveFieldAbsent while unknown
    uint32_t dataSizeFieldOffset; // dataOffset - 4; kWaveFieldAbsent without a "data" chunk
    uint32_t factValueOffset;     // offset of the "fact" sample count; kWaveFieldAbsent without one
    WaveFormat* format;           // max(chunk size, 20) bytes from HeapAlloc, zero beyond the chunk;
                                  // null until a "fmt " chunk was read
};

// Opens the wave file at path (16-bit). The sample count comes from the "fact" chunk when there is
// one, else from the "data" size / block align (then the tag must be 1, 3 or 0xFFFE); a file that
// holds fewer bytes than that is cut to the whole frames present. Returns 0, or one of the codes
// above; on any failure the reader is left closed.
int32_t DLWaveReaderOpen(DLWaveReader* reader, const char16_t* path, uint32_t mode);

// Closes the handle and frees the format block, leaving the record with neither. 4 for a null
// reader, else 0.
int32_t DLWaveReaderClose(DLWaveReader* reader);
