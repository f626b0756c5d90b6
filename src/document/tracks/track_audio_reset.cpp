// Resetting a track's audio bookkeeping (see track_audio_reset.h). Main thread.
#include "document/tracks/track_audio_reset.h"

#include "document/analysis/capture_work_state.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/wave/wave_format.h"
#include "document/analysis/analysis_parameters.h"

namespace {

// A capture or an opening writes into the current track's frames and files while it runs.
bool InputBusy() { return CaptureRecordingFlags[0] != 0 || CaptureRecordingFlags[1] != 0 || FeppingInProgress; }

}  // namespace

uint32_t DLTrackResetAudio(uint32_t track, uint32_t resetBuffers, uint32_t keepTempFiles) {
    if (track >= DLNumTracks) return 0;
    if (static_cast<int32_t>(track) == DLCurrentTrack && InputBusy()) return 0;
    DLTrack& record = DLTracks[track];
    record.frameCount = 0;
    record.analysisPosition = 0;
    if ((keepTempFiles & kKeepTempFiles) == 0) DLDeleteTrackTempFiles(track);
    if (resetBuffers == 0) return 1;

    CaptureStateReset();
    WaveFormat& format = record.sourceFormat;
    format = CaptureFormatRecord;
    // Tracks keep their audio as 16-bit samples of one channel's width whatever the channel count.
    format.avgBytesPerSecond = format.sampleRate * 2;
    format.blockAlign = 2;
    format.bitsPerSample = 16;
    format.extensionSize = 0;
    DLTrackPrepareAnalysis(static_cast<int32_t>(track), 1, kAnalysisModeDefault);
    return 1;
}
