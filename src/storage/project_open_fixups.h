// What an open does to the tracks it read once the file is read whole: note values that older layouts
// stored differently are recomputed, bar lines are extended to the last note, and every track read
// takes the first one as its audio track. Relies on document/notes/note_access.h and
// document/tracks/track_extent.h. Main thread, under the caller's edit lock.
#pragma once

#include <cstdint>

// Files up to this version get their marked bodies' volumes recomputed; up to the second one their
// placement ends.
constexpr int32_t kLastVersionOldVolumes = 117;
constexpr int32_t kLastVersionOldPlacementEnds = 119;
// From this version on the tracks of a file share the first track's audio.
constexpr int32_t kVersionSharedAudioTrack = 58;

// For the notes of list 0 of track from note `from` on whose body's flags word has bit 7 set: up to
// version 117 the part volume becomes the truncated NoteVolumeAtFrame over the whole note, and up to
// version 119 the placement end becomes placement start + the body's time step x its frames.
void OpenFixOldNoteValues(uint32_t track, uint32_t from, int32_t version);

// From version 58 on: DLTrackRecomputeExtent of each of the count tracks and audio track = tracks[0].
void OpenShareFirstAudioTrack(const int32_t* tracks, uint32_t count, int32_t version);
