// Track-level figures of the analysis that other subsystems ask for: the frequency step of one
// spectral bin, a track's duration and the track a note set refers to. Relies on
// document/track_table.h for the track's fields and document/note_set.h for the set's track and Fep
// id. Reads only.
#pragma once

#include <cstdint>

struct NoteSet;

// The engine's current frequency limits in Hz, the range pitch edits clamp to: 33 and 2217 until the
// current track's frequency range is first set, then the pitch axis's extent (FullFreqRange: 21 and
// 4434, or 20000 in the unpitched edit mode), kept in step by DLTrackSetFrequencyRange. Main thread
// writes; readers any thread.
extern float FrequencyLimitLow;
extern float FrequencyLimitHigh;

// The frequency step of one spectral bin of the track, in Hz: sample rate / (2 x frame size).
// track: an index, negative = the current track. 0 when the index names no track or the track's
// analysis is not prepared (frame size 0).
float DLTrackBinWidth(int32_t track);

// The track's duration in seconds: the time of its last bar line when it has bar lines, else its start
// time; 0.0 for a bad track (-1 = current).
double DLTrackDuration(int32_t track);

// The track a note set's indexes refer to: DLCurrentTrack when the set's Fep id is 0, else the set's
// own track field; -1 when that is negative (the set's Fep is not loaded) or the set is null.
int32_t DLTargetTrack(const NoteSet* set);
