// The drum-layer note pass: brings a track's percussive notes on drum layers into their stacked form,
// where every note group on such a layer becomes one note whose harmonics hold the amplitude layers of
// all its members at one reference pitch (a whole octave of the loudest partial, 24..96). Relies on the
// document model (track table, note records and bodies, note groups, sorting) and the layer flags of
// document/tracks/layer_flags_by_id.h. Main thread; notes are changed in place, so the caller keeps other
// threads off the track (the closing sort takes the edit lock itself).
#pragma once

#include <cstdint>

struct DLNoteData;

// Looks for the loudest layer row of a percussive body (flags bit 0x8000 or 0x80, at least one
// harmonic). With no frames, a harmonic with layers sets *frequency to its first frequency and
// *bestSum to 0, only while *bestSum is negative. Otherwise every row whose amplitude sum over its
// frames is above *bestSum takes its place, and *frequency becomes the row's first frequency.
void DLNoteDataLoudestPartial(const DLNoteData* body, float* frequency, int64_t* bestSum);

// Rebuilds the notes of the track from index fromIndex on: percussive notes on drum layers without a
// group are rebuilt in place (not on percussion-class layers); each group on a drum layer becomes one
// master note stacking the layers of its members (at most 254 per harmonic; a group that would pass
// that is left alone), the other members are removed and the group is deleted. maxTime (seconds; -1 =
// no limit) leaves groups ending after maxTime - 1 s and loose notes ending after maxTime - 2 s alone.
// Member frames that would fall past the group's frame span are cut off. The notes from fromIndex are
// sorted and the track's pass-done bit set; nothing at all happens while that bit is set or for an
// invalid track.
void DLTrackRebuildSampledNotes(int32_t track, uint32_t fromIndex, double maxTime);
