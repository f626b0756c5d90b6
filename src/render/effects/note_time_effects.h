// Re-timing notes from their time effects: a note's placement span, by which notes are ordered, drawn
// and rendered, follows its edited span through the per-frame durations that Warp Time and Fit To Bars
// stretch and the note-level moves of Reverse, Quantize Time, Warp Time, Shift Time, Fit To Bars and
// combos; the track-wide and group variants re-time many notes and keep the note list sorted.
// Relies on document/ (notes, groups, bars, sorting), render/effects/ (gathering, application) and the
// effect services (grid, previews, drags). Main thread (the frame-duration buffer is shared); callers
// hold the edit lock.
#pragma once

#include <cstdint>
#include <vector>

#include "document/effects/effect_entry.h"

struct DLNote;
struct NoteGroupNode;

// Re-times the note: placement start := its start; placement end := placement start + the sum of its
// frame durations after the time effects acting on it; then the note-level time effects move the
// placement. Its own entries take the note's span first. track: -1 = current; an invalid track or a
// note without body frames only gets placement = start and end. workValue and flag: callers pass null
// and 0 (the grid's snap state starts afresh for the note).
void DLNoteApplyTimeEffects(DLNote* note, int32_t track, const float* workValue, uint32_t flag);

// The per-frame durations (seconds) of the note's body after the warps of the track-level entries
// acting on it and of its own entries, starting from the body's time step. When the body has a
// duration array of its own that array is filled and returned (it stays the body's); otherwise a new
// malloc'd array is returned, which the caller frees. Null without body, without frames, for a track
// (-1 = current) outside the table or when memory fails.
float* DLNoteFrameDurations(DLNote* note, int32_t track);

// The same durations as DLNoteFrameDurations, written into *steps (resized to the body's frame count)
// without touching the body, its duration array or its entries: the form the note drawing can ask for
// every frame. False when no time effect changes a duration (*steps then holds the plain steps or is
// left as it was), and without body, frames or a valid track (-1 = current). Main thread.
bool DLNoteEffectFrameSteps(const DLNote* note, int32_t track, std::vector<float>* steps);

// Applies the note-level time effects of the gathered track-level entries and then of the body's own
// list to the note's placement times. snapState: the grid's state, handed on.
void DLNoteApplyPlacementEffects(DLNote* note, int32_t* snapState, int32_t track);

// One entry's move of the note's placement (a combo through its time-altering active steps, up to the
// first step that adds sound). Nothing at depth kEffectDepthLimit or more or for a neutral entry of
// constants.
void DLApplyPlacementEffect(DLNote* note, const EffectEntry* entry, uint32_t depth, int32_t* snapState);

// Re-times every note of the track (a negative index does nothing) whose start lies in [t0 - 0.001,
// t1), then sorts the notes unless a sound preview sounds or a palette drag is under way.
void DLTrackApplyTimeEffectsInRange(int32_t track, float t0, float t1);

// Re-times every note of the track (-1 = current) whose end is at or after t - 0.001, sorts the notes
// and clears the note images.
void DLTrackApplyTimeEffectsFrom(int32_t track, float t);

// Marks every note body of the track (-1 = current) that holds rendered data for re-rendering, under
// the edit lock.
void DLTrackMarkNotesForRerender(int32_t track);

// For the group and its nested groups: re-times every member note when retime is set (members sorted
// first, notes sorted afterwards unless a preview sounds or a palette drag is under way) and marks
// each member note for re-rendering.
void DLGroupApplyTimeEffects(NoteGroupNode* group, int32_t track, bool retime);

// Whether a Sound Palette drag of an effect is under way: re-timing then leaves the sorting to the
// drag's end.
bool DLPaletteDragActive();
