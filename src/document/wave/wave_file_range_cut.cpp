// Cutting a range out of a track's temporary wave (see wave_file_range_cut.h). The tail after the
// range is staged in "DL.tw" one second at a time before the wave is touched. Main thread.
#include "document/wave/wave_file_range_cut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/analysis/capture_work_state.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/wave/wave_header_guard.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"

namespace {

// Where the sizes of a RIFF wave live.
struct WaveLayout {
    // Stays 0 until a "fmt " chunk is read, which ReadLayout uses to detect a missing one.
    uint32_t sampleRate = 0;
    uint32_t blockAlign = 0;
    int64_t factCountAt = -1;  // file offset of the "fact" sample count; -1 when there is none
    int64_t dataSizeAt = -1;   // file offset of the "data" chunk's size
    int64_t dataStart = 0;     // file offset of the first sample byte
    uint32_t dataSize = 0;     // bytes of samples
};

// The top byte is widened to unsigned before its shift, because as an int it could reach the sign
// bit. Bytes 44 AC 00 00 (hex) give 44100.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// The two calls report differently: SeekFile gives null on success, while ReadBytes gives the
// number of bytes it could not read, so 0 means the whole count arrived.
bool ReadAt(FILE* file, int64_t offset, void* out, uint64_t count) {
    return SeekFile(file, offset) == nullptr && ReadBytes(file, out, count) == 0;
}

bool WriteLe32At(FILE* file, int64_t offset, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return SeekFile(file, offset) == nullptr && WriteBytes(file, bytes, 4) == nullptr;
}

// Walks the chunks from offset 12 and stops at "data", so "fmt " and "fact" are picked up only
// when they come before it. A missing "fact" is accepted and leaves factCountAt at -1.
bool ReadLayout(FILE* file, int64_t length, WaveLayout* layout) {
    uint8_t riff[12];
    if (!ReadAt(file, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return false;
    }
    int64_t at = 12;
    while (at + 8 <= length) {
        uint8_t head[8];
        if (!ReadAt(file, at, head, 8)) return false;
        const uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            if (size < 16 || !ReadAt(file, at + 8, fmt, 16)) return false;
            layout->sampleRate = Le32(fmt + 4);
            layout->blockAlign = fmt[12] | (fmt[13] << 8);
        } else if (std::memcmp(head, "fact", 4) == 0 && size >= 4) {
            layout->factCountAt = at + 8;
        } else if (std::memcmp(head, "data", 4) == 0) {
            layout->dataSizeAt = at + 4;
            layout->dataStart = at + 8;
            // A header may claim more than the file holds, so the size is limited to the bytes
            // present: a claim of 5000 with the data at offset 44 of a 1044-byte file gives 1000.
            layout->dataSize = static_cast<uint32_t>(std::min<int64_t>(size, length - (at + 8)));
            break;
        }
        // Chunks start on even offsets, so an odd size is followed by one pad byte: size 5
        // advances 14 bytes.
        at += 8 + size + (size & 1);
    }
    // A zero rate or block align is refused here because the caller divides by the block align and
    // builds its copy size from both.
    return layout->dataSizeAt >= 0 && layout->sampleRate > 0 && layout->blockAlign > 0;
}

// Copies count bytes from source's offset to destination's position, one second (chunk bytes) at a time.
bool CopyRun(FILE* destination, FILE* source, int64_t offset, int64_t count, uint32_t chunk) {
    if (SeekFile(source, offset) != nullptr) return false;
    std::vector<uint8_t> buffer(chunk);
    while (count > 0) {
        // The last piece may be shorter: 400000 bytes with a chunk of 176400 go as 176400, 176400
        // and 47200. A count of 0 copies nothing and succeeds.
        const uint64_t piece = static_cast<uint64_t>(std::min<int64_t>(count, chunk));
        if (ReadBytes(source, buffer.data(), piece) != 0) return false;
        if (WriteBytes(destination, buffer.data(), piece) != nullptr) return false;
        count -= static_cast<int64_t>(piece);
    }
    return true;
}

// Cuts [first, first + bytes) out of the open wave; tail = bytes after the range to the file's end.
bool CutThroughScratch(FILE* wave, const char16_t* scratchPath, int64_t first, int64_t bytes, int64_t length,
                       uint32_t chunk) {
    // Runs to the end of the file, not of the samples, so chunks stored after "data" move down
    // too.
    const int64_t tail = length - (first + bytes);
    FILE* scratch = OpenFile(scratchPath, kFileModeWrite, false, 0);
    if (scratch == nullptr) return false;
    bool staged = CopyRun(scratch, wave, first + bytes, tail, chunk);
    // A close that cannot store the last bytes leaves the stage incomplete.
    staged = CloseFile(scratch) == nullptr && staged;
    if (!staged) {
        DeleteFileChecked(scratchPath);
        return false;
    }
    scratch = OpenFile(scratchPath, kFileModeRead, false, 0);
    if (scratch == nullptr) {
        DeleteFileChecked(scratchPath);
        return false;
    }
    // Up to here the wave has only been read. The seek sets the write position and also separates
    // reading from writing on the same stream, which C streams require.
    const bool written = SeekFile(wave, first) == nullptr && CopyRun(wave, scratch, 0, tail, chunk);
    CloseFile(scratch);
    DeleteFileChecked(scratchPath);
    return written;
}

}  // namespace

uint32_t DLCutWaveFileRange(float t, float l) {
    const int32_t track = DLResolveTrack(-1);
    if (track < 0) return 1;
    const DLTrack& record = DLTracks[track];
    if (record.audioTrack != track || (record.flags & kTrackFlagCutClear) != 0) return 1;

    char16_t wavePath[kFolderPathCapacity] = {};
    GetSharedFolderPath(wavePath, DLTrackTempFileName(static_cast<uint32_t>(track), u"fw", 0).text);
    char16_t scratchPath[kFolderPathCapacity] = {};
    GetSharedFolderPath(scratchPath, u"DL.tw");

    // The existence test comes first because DLWaveHeaderIsScrambled also answers true for a file
    // it cannot open. The header must be plain before ReadLayout looks for "RIFF" and before sizes
    // inside the masked bytes are rewritten.
    const bool wasScrambled = FileExists(wavePath) != 0 && DLWaveHeaderIsScrambled(wavePath);
    if (wasScrambled && DLSetWaveHeaderScrambled(wavePath, false) == 0) return 0;
    uint32_t result = 0;
    FILE* wave = OpenFile(wavePath, kFileModeReadWrite, false, 0);
    if (wave != nullptr) {
        const int64_t length = GetFileLength(wave);
        WaveLayout layout;
        if (length > 0 && ReadLayout(wave, length, &layout)) {
            const uint32_t align = layout.blockAlign;
            const int64_t samples = layout.dataSize / align;
            // Computed in double because a float product loses single samples above 16777216,
            // about 380 seconds at 44100 Hz. A negative t starts at sample 0.
            const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(double{t} * layout.sampleRate), 0, samples);
            const int64_t end =
                std::clamp<int64_t>(static_cast<int64_t>((double{t} + l) * layout.sampleRate), first, samples);
            const int64_t bytes = (end - first) * align;
            const uint32_t chunk = layout.sampleRate * align;
            // An empty range counts as done: nothing is written or truncated and the result is 1.
            bool done = bytes == 0;
            if (!done && CutThroughScratch(wave, scratchPath, layout.dataStart + first * align, bytes, length, chunk)) {
                const uint32_t dataSize = layout.dataSize - static_cast<uint32_t>(bytes);
                done = WriteLe32At(wave, layout.dataSizeAt, dataSize) &&
                       WriteLe32At(wave, 4, static_cast<uint32_t>(length - bytes - 8));
                if (done && layout.factCountAt >= 0) {
                    done = WriteLe32At(wave, layout.factCountAt, static_cast<uint32_t>(samples - (end - first)));
                }
                CaptureDataSize = dataSize;
            }
            CloseFile(wave);
            wave = nullptr;
            // Truncation works by path, so the stream is closed first. It drops the leftover bytes
            // that the moved tail no longer covers, and runs only when the header writes
            // succeeded.
            if (done && bytes > 0) done = TruncateFile(wavePath, length - bytes) == 0;
            result = done ? 1 : 0;
        }
        // Reached with an open file only when it was empty or its layout was refused; the branch
        // above clears wave to prevent a second close.
        if (wave != nullptr) CloseFile(wave);
    }
    // Done after the wave is closed, since the call opens the file itself, and on failed cuts as
    // well. Its own result does not change the one returned.
    if (wasScrambled) DLSetWaveHeaderScrambled(wavePath, true);
    return result;
}
