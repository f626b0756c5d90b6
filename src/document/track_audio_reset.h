// Resetting a track's audio bookkeeping: frame count, analysis offset, temporary files and, when asked,
// the source format. Called for every track that DLAddTrack makes. Relies on document/track_table.h
// and document/track_temp_files.h. Main thread; takes no lock.
#pragma once

#include <cstdint>

// Bit of the keepTempFiles argument that leaves the temporary files in place.
constexpr uint32_t kKeepTempFiles = 0x01;

// Clears the track's frame count and analysis position and, unless keepTempFiles has bit 0, deletes
// its temporary files. With resetBuffers the source format becomes the default capture format with
// byte rate = sample rate x 2, block align 2, 16 bits and no extras. Returns 1, 0 for a bad index.
// Interim: never refuses the current track (the capture and file-opening states are not kept yet);
// the default format is always mono PCM at 48,000 Hz, and neither the capture buffers nor the track's
// analysis parameters are reset.
uint32_t DLTrackResetAudio(uint32_t track, uint32_t resetBuffers, uint32_t keepTempFiles);
