// Harmonic grouping of a block: frame by frame the accepted groups of the fundamental selection are
// tied to notes in progress (a continued note's tracks get the frame's points, a new note gets a new
// group id and one partial track per harmonic), stopped notes are judged (short weak ones dropped,
// short ones moved to the short pool), and at the block's end the notes' tracks are evened out.
// Takes the previous block's group history and carried tracks through the block hand-over and hands
// its own history on. Worker thread on its own block state; takes GroupIdMutex (through DLTakeGroupId)
// for each new note and the hand-over's mutex while it waits.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/analysis/block_state.h"
#include "engine/analysis/track_support.h"

// Groups the frames from the block's first frame to its end frame + look-ahead. own: the history is
// handed on to the next block. While the previous block's open tracks are not yet handed on (it runs on
// another worker), the frames' fundamentals are selected ahead and kept, and once all are selected the
// history goes on at once; the groups are attached in frame order when the tracks come.
void DLBuildHarmonicGroups(DLBlockState* state, bool own);

// The note a group went on with: its group id (0 when the group started a note or was dropped) and the
// note's settled pitch there (the median fundamental of its last 16 points up to the one continued).
// `held`: the note's final point at the frame, handed on by the previous block, stands for the group
// (nothing was attached; `from` is 0).
struct DLContinuedNote {
    int32_t note = 0;
    float from = 0.0f;
    bool held = false;
};

// Ties group g (a frame's accepted group) to a note at frame f: continues the note whose recent point
// fits best (never the note with group id `passed`, 0: any, nor a note listed in `held`), or starts a
// new note; *continued, when given, says which note it continued. Returns false when the track list or
// the long pool is full, so the frame's other groups are dropped. `notes`, when given, lists the tracks
// by group as they are now and is kept so (a frame's groups share one listing); else one is made here.
bool DLAttachGroup(DLBlockState* state, const DLHarmonicGroup& g, int32_t f, int32_t passed = 0,
                   DLContinuedNote* continued = nullptr, const std::vector<int32_t>* held = nullptr,
                   DLGroupTrackIndex* notes = nullptr);

// Judges the harmonic notes that have stopped sounding by frame f: a note whose tracks lack usable
// points is freed once f passes the short smoothing span; a short note with a weak onset is freed; a
// kept short note moves to the short pool.
void DLJudgeStoppedNotes(DLBlockState* state, int32_t f);

// Evens out the notes' track lengths (each shorter track of a harmonic note repeats its last point up
// to the note's longest count) and frees the tracks that start at or after the block's end frame.
void DLFinishBlockTracks(DLBlockState* state);
