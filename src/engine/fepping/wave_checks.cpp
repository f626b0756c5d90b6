// The fepping road's small wave-file functions (see wave_checks.h).
#include "engine/fepping/wave_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/message_by_key.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "platform/task.h"

// Answers questions about a wave file from its header fields, or does format arithmetic without
// opening anything. The path-based checks share one pattern: a zeroed reader, an open whose
// nonzero result means failure, a look at the fields, and a close before the answer is returned.
// The retrying open instead leaves the reader open for its caller.
int32_t DLWaveReaderOpenRetry(DLWaveReader* reader, const char16_t* path, uint32_t mode, float timeOut) {
    const uint32_t firstTick = GetTickCountLow32();
    const uint32_t limitMs = timeOut > 0.0f ? static_cast<uint32_t>(timeOut * 1000.0f) : 0;
    for (;;) {
        const int32_t result = DLWaveReaderOpen(reader, path, mode);
        if (result == 0) return 0;
        SleepMs(10);
        // The limit is looked at only between tries, so a slow open or the pause can carry the
        // call past timeOut.
        if (TickDifferenceMs(firstTick, GetTickCountLow32()) >= limitMs) return result;
    }
}

bool DLCheckWaveFile(const char16_t* path, bool report) {
    DLWaveReader reader = {};
    const char* failure = nullptr;
    if (DLWaveReaderOpen(&reader, path, 0) != 0) {
        failure = "ER_DLwaveunsupported";
    } else if (reader.format->bitsPerSample == 0) {
        failure = "ER_DLwaveunsupported";
    } else if (reader.format->channels > kMaxSourceChannels) {
        failure = "ER_DLchannelerror";
    } else {
        const uint16_t tag = reader.format->formatTag;
        if (tag != kWaveFormatPcm && tag != kWaveFormatIeeeFloat && tag != kWaveFormatExtensible) {
            failure = "ER_DLformaterror";
        }
    }
    // Also reached after a failed open, so the reader must start zeroed.
    DLWaveReaderClose(&reader);
    if (failure != nullptr && report) ShowMessageByKey(0, failure);
    return failure == nullptr;
}

float DLWaveFileDuration(const char16_t* path) {
    DLWaveReader reader = {};
    if (DLWaveReaderOpen(&reader, path, 0) != 0) return 0.0f;
    float seconds = 0.0f;
    // Without the sentinel test an absent sample count would be divided as if it were a huge real
    // length.
    if (reader.format != nullptr && reader.format->sampleRate != 0 && reader.sampleCount != kWaveFieldAbsent) {
        seconds = static_cast<float>(reader.sampleCount) / static_cast<float>(reader.format->sampleRate);
    }
    DLWaveReaderClose(&reader);
    return seconds;
}

bool DLWaveFileIsCutShort(const char16_t* path) {
    DLWaveReader reader = {};
    if (DLWaveReaderOpen(&reader, path, 0) != 0) return false;
    bool cut = false;
    uint8_t field[4] = {};
    if (reader.dataSizeFieldOffset != kWaveFieldAbsent && reader.format != nullptr &&
        mmioSeek(reader.handle, reader.dataSizeFieldOffset, SEEK_SET) != -1 &&
        mmioRead(reader.handle, field, 4) == 4) {
        // The field is little-endian; building it byte by byte keeps the result independent of the
        // host's byte order.
        const uint32_t claimed = static_cast<uint32_t>(field[0]) | (static_cast<uint32_t>(field[1]) << 8) |
                                 (static_cast<uint32_t>(field[2]) << 16) | (static_cast<uint32_t>(field[3]) << 24);
        const uint64_t frameBytes = std::max<uint16_t>(reader.format->blockAlign, 1);
        // A shortfall below one frame does not count: with 4-byte frames and 1000 bytes present, a
        // claim of 1003 passes and 1004 is cut short. The sum is 64-bit so that it cannot wrap
        // near the 32-bit limit.
        cut = claimed != 0 && claimed != 0xFFFFFFFFu && claimed >= uint64_t{reader.dataSize} + frameBytes;
    }
    DLWaveReaderClose(&reader);
    return cut;
}

void DLWaveFormatFromCode(int32_t code, WaveFormat* format) {
    if (format == nullptr || code < 0) return;
    static constexpr uint32_t kRates[] = {48000, 44100, 22050, 11025, 8000};
    // Code 5, for example, gives rate index 1 (44100 Hz) and shape 1 (16-bit mono), hence a block
    // align of 2 and 88200 bytes per second.
    const int32_t rateIndex = code / 4;
    if (rateIndex < 5) format->sampleRate = kRates[rateIndex];
    const int32_t shape = code % 4;
    format->formatTag = kWaveFormatPcm;
    format->channels = shape >= 2 ? 2 : 1;
    format->bitsPerSample = (shape % 2) == 1 ? 16 : 8;
    format->blockAlign = static_cast<uint16_t>(format->bitsPerSample / 8 * format->channels);
    format->avgBytesPerSecond = format->sampleRate * format->blockAlign;
}

uint32_t DLAnalysedChannelsFor(uint16_t channels, bool downmixToMono) {
    if (channels <= 1 || downmixToMono) return 1;
    // Two channels give 3 and six are capped at 3; a mono source has returned above, as its mix
    // and its channel are the same signal.
    return std::min<uint32_t>(3, channels + 1u);
}

bool DLTrackSetSourceFormat() {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return true;
    // The 16 bytes of the format proper and the four bytes after them (the extension size and pad).
    std::memcpy(&track->sourceFormat, DLSourceWave.format, sizeof(WaveFormat));
    // These must follow the copy, which would otherwise overwrite them with the source's own
    // values.
    track->sourceFormat.blockAlign = 2;
    track->sourceFormat.bitsPerSample = 16;
    track->sourceFormat.avgBytesPerSecond = track->sourceFormat.sampleRate * 2;
    return true;
}
