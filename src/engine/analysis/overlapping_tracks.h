// Overlap of a harmonic track with the harmonics of higher notes in one frame's list: a walk over the
// list (ordered by fundamental) that finds the next track of another note whose harmonic's pitch range
// meets this track's, and the skip over a run of one note's entries. Read the block state's tracks and
// the current track's time step; one worker's state, no lock. Not part of the fepping road's passes.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/partial_track_records.h"

struct DLRunSettings;

// Higher notes are looked at up to this many times the track's group fundamental (exclusive).
constexpr float kHigherTrackFundamentalLimit = 48.5f;

// Moves *position (an index into list, below count) to the last entry of the run of consecutive
// entries whose tracks share its track's group id. tracks: the block state's track records.
void DLGroupRunEnd(uint32_t* position, const DLPartialTrack* tracks, const DLFrameListEntry* list, uint32_t count);

// Walks list (count entries of frame `frame`, tracks resolving its indexes) from *position + 1 on. A run of
// entries of track's own group is skipped whole (DLGroupRunEnd). A track of another group (not free) whose
// harmonic number is not above track's and whose group fundamental lies above track's and below
// kHigherTrackFundamentalLimit times it is compared by pitch range (DLTrackPitchRange at the frame) with a
// margin of max(0, (45 - mean pitch / 2) / 1.1) x 0.75 + 1.5 semitones, the mean pitch that of track's
// range: when track's range widened by the margin holds the other's, or the other's holds track's, the
// value is 1; when the other meets track's widened range otherwise it is DLPartialMatchScoreScaled of the
// facing edges (track's top and the other's bottom when the other lies higher, else track's bottom and the
// other's top) with the margin as the scale, in the given run's mode; apart, 0. The first positive value
// stops the walk: *position names that entry, *value holds it and the answer is true. Otherwise false,
// *position and *value unchanged (also when track has no range at the frame).
bool DLFindOverlappingHigherTrack(const DLRunSettings& run, const DLPartialTrack* tracks, const DLFrameListEntry* list,
                                  uint32_t count, int32_t frame, const DLPartialTrack* track, uint32_t* position,
                                  float* value);
