// Cutting a time range out of the current track's temporary wave (its "fw" file in the shared folder):
// the samples after the range are copied through the scratch file "DL.tw" and written back over the
// range, the header's sizes are rewritten and the file is shortened. The "fw" file is only changed
// once the scratch copy is complete, so a failure leaves it as it was. Relies on the file layer,
// document/tracks/track_temp_files.h, document/wave/wave_header_guard.h and document/analysis/capture_work_state.h.
// Main thread, while no capture or playback uses the file.
#pragma once

#include <cstdint>

// Removes the samples of [t, t + l) seconds (at the file's own rate) from the current track's "fw"
// file, when the track holds its own audio and flag kTrackFlagCutClear is clear (other tracks and no
// current track are skipped with 1). A scrambled header is made plain for the cut and scrambled
// again. Afterwards the "data" size, the "fact" sample count (when the file has one) and the RIFF size
// are rewritten and CaptureDataSize is the new data size. Returns 1,
// or 0 with the file as it was when the wave file or the scratch file cannot be opened, read or
// written, or the file is not a RIFF wave with "fmt " and "data" chunks.
uint32_t DLCutWaveFileRange(float t, float l);
