// Resetting a track's audio bookkeeping: frame count, analysis offset, temporary files and, when asked,
// the capture state and the track's source format with its analysis parameters. Called for every track
// that DLAddTrack makes. Relies on document/tracks/track_table.h, document/tracks/track_temp_files.h,
// document/analysis/capture_work_state.h and document/analysis/analysis_parameters.h. Main thread; takes no lock.
#pragma once

#include <cstdint>

// Bit of the keepTempFiles argument that leaves the temporary files in place.
constexpr uint32_t kKeepTempFiles = 0x01;

// Refused (0, nothing changed) for a bad index, and for the current track while a capture runs or an
// audio file is being opened (CaptureRecordingFlags, FeppingInProgress). Otherwise clears the track's
// frame count and analysis offset and, unless keepTempFiles has bit 0, deletes its temporary files;
// with resetBuffers 0 that is all. With resetBuffers the capture state goes back to its defaults
// (CaptureStateReset: work buffers freed, format in use = the default record of PCM, 16 bits,
// 48,000 Hz, two channels when StereoCaptureSetting is on), the track's source format becomes a copy
// of that record with byte rate = sample rate x 2, block align 2, 16 bits and no extras (the channel
// count as copied), and its analysis parameters are prepared (DLTrackPrepareAnalysis). Returns 1.
uint32_t DLTrackResetAudio(uint32_t track, uint32_t resetBuffers, uint32_t keepTempFiles);
