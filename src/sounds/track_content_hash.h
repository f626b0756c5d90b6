// The content fingerprint of a track: a 64-bit value that stays the same as long as the track's notes
// and bar lines do, stored with each FepCut so that a sound keeps its key while its content is
// unchanged. Relies on document/track_table.h and document/note_data.h. Reads the track; the caller
// holds the edit lock.
#pragma once

#include <cstdint>

// The fingerprint of the track (-1 = current); 0 for a bad track.
// Interim: an FNV-1a hash over the notes' times, pitches, volumes and body frame ranges,
// and the bar lines; the effect entries and harmonic rows are not taken in yet.
uint64_t DLTrackContentHash(int32_t track);
