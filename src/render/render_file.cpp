// The render file's lock, last format and export-selection setting, and the render of a track into a
// wave file. Relies on document/track_table.h, document/note_edit_range.h, document/note_set.h,
// engine/analysis/analysis_track_queries.h, media/wave_writer.h, media/wave_reader.h and the file
// layer. Writes under RenderFileMutex; main thread.
#include "render/render_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/note_edit_range.h"
#include "document/note_set.h"
#include "document/track_table.h"
#include "engine/analysis/analysis_track_queries.h"
#include "media/wave_reader.h"
#include "media/wave_writer.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"

MutexHandle RenderFileMutex = nullptr;
RenderFormat RenderOutputFormat = {};
bool ExportSelectionSetting = false;

namespace {

// A wave file's data and size fields are 32-bit: the samples and the 58 bytes of header around them
// must stay below 4 GiB.
constexpr uint64_t kMaxRenderDataBytes = 4294967238ull;
constexpr size_t kSilenceBlockBytes = 65536;

bool PutU32At(FILE* file, uint32_t offset, uint32_t value) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return SeekFile(file, offset) == nullptr && WriteBytes(file, bytes, 4) == nullptr;
}

// Appends dataBytes of silence to the header-only wave file at path and patches its data size, sample
// count and RIFF size. False when the file cannot be read back or written.
bool AppendSilence(const char16_t* path, uint64_t frames, uint32_t dataBytes, uint16_t bits) {
    DLWaveReader reader;
    if (DLWaveReaderOpen(&reader, path, 0) != 0) return false;
    const uint32_t dataOffset = reader.dataOffset;
    const uint32_t sizeField = reader.dataSizeFieldOffset;
    const uint32_t factField = reader.factValueOffset;
    DLWaveReaderClose(&reader);
    if (sizeField == kWaveFieldAbsent) return false;

    FILE* file = OpenFile(path, kFileModeReadWrite, false, 0);
    if (file == nullptr) return false;
    // 8-bit samples are unsigned: their silence is the middle value.
    std::vector<uint8_t> block(kSilenceBlockBytes, bits == 8 ? 0x80 : 0x00);
    bool written = SeekFile(file, dataOffset) == nullptr;
    for (uint64_t left = dataBytes; written && left > 0;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        written = WriteBytes(file, block.data(), count) == nullptr;
        left -= count;
    }
    written = written && PutU32At(file, sizeField, dataBytes);
    if (factField != kWaveFieldAbsent) written = written && PutU32At(file, factField, static_cast<uint32_t>(frames));
    written = written && PutU32At(file, 4, dataOffset + dataBytes - 8);
    return (CloseFile(file) == nullptr) && written;
}

// The time span [*startSeconds, *endSeconds) that a render of the track covers for the range record
// (see FepRenderToWaveFile). False when the track is not a track in use.
bool RenderTimeSpan(int32_t track, const NoteSet* range, double* startSeconds, double* endSeconds) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || (record->flags & kTrackSlotInUse) == 0) return false;
    const int32_t index = DLResolveTrack(track);
    double start = 0.0;
    double end = DLTrackDuration(index);
    if (range != nullptr) {
        start = std::max(0.0, static_cast<double>(range->start));
        end = std::max(start, static_cast<double>(range->end));
    } else if (ExportSelectionSetting && index == DLCurrentTrack) {
        float editStart;
        float editEnd;
        NoteEditRange(&editStart, &editEnd, false, nullptr);
        if (editEnd >= 0.0f && editEnd - editStart >= record->timeStep * 0.5) {
            start = std::max(0.0, static_cast<double>(editStart));
            end = std::max(start, static_cast<double>(editEnd));
        }
    }
    *startSeconds = start;
    *endSeconds = end;
    return true;
}

}  // namespace

int32_t FepRenderToWaveFile(const char16_t* path, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                            int32_t track, const NoteSet* range) {
    double start;
    double end;
    if (!RenderTimeSpan(track, range, &start, &end)) return 0;
    const bool knownWidth = bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    if (sampleRate == 0 || channels < 1 || channels > 2 || !knownWidth) return 0;
    const uint64_t frames = static_cast<uint64_t>((end - start) * sampleRate + 0.5);
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * bitsPerSample / 8;
    if (frames * blockAlign >= kMaxRenderDataBytes) return 0;

    char16_t renderPath[kFolderPathCapacity];
    if (path == nullptr) {
        GetSharedFolderPath(renderPath, u"TEMP.fw");
        path = renderPath;
    }
    WaveFormat format{};
    format.formatTag = bitsPerSample == 32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    format.channels = channels;
    format.sampleRate = sampleRate;
    format.blockAlign = static_cast<uint16_t>(blockAlign);
    format.avgBytesPerSecond = sampleRate * blockAlign;
    format.bitsPerSample = bitsPerSample;

    MutexGuard lock(&RenderFileMutex);
    if (FileExists(path) != 0) DeleteFileChecked(path);
    DLWaveWriter writer;
    DLWaveWriterInit(&writer);
    bool written = DLWaveWriterOpen(&writer, path, &format, kWaveWriterModeHeader) == 0;
    if (written) DLWaveWriterClose(&writer);
    written = written && AppendSilence(path, frames, static_cast<uint32_t>(frames * blockAlign), bitsPerSample);
    if (!written) {
        if (FileExists(path) != 0) DeleteFileChecked(path);
        return 0;
    }
    RenderOutputFormat = RenderFormat{sampleRate, channels, bitsPerSample};
    return 1;
}
