// Resetting a track's audio bookkeeping (see track_audio_reset.h).
#include "document/track_audio_reset.h"

#include "document/track_table.h"
#include "document/track_temp_files.h"
#include "media/wave_format.h"

namespace {

// The capture format a track's source format is reset to: PCM, 48,000 Hz, 16 bits, no extras.
constexpr uint32_t kDefaultCaptureRate = 48000;

}  // namespace

uint32_t DLTrackResetAudio(uint32_t track, uint32_t resetBuffers, uint32_t keepTempFiles) {
    if (track >= DLNumTracks) return 0;
    DLTrack& record = DLTracks[track];
    record.frameCount = 0;
    record.analysisPosition = 0;
    if ((keepTempFiles & kKeepTempFiles) == 0) DLDeleteTrackTempFiles(track);
    if (resetBuffers == 0) return 1;

    // Interim: the stereo-capture setting is not kept yet, so the capture format is mono.
    WaveFormat& format = record.sourceFormat;
    format.formatTag = kWaveFormatPcm;
    format.channels = 1;
    format.sampleRate = kDefaultCaptureRate;
    // Byte rate and block align follow 16-bit mono whatever the channel count, as tracks store them.
    format.avgBytesPerSecond = kDefaultCaptureRate * 2;
    format.blockAlign = 2;
    format.bitsPerSample = 16;
    format.extensionSize = 0;
    return 1;
}
