// The Sound Palette's effect commands: applying a palette item's slider value to the selected notes,
// the selected note groups, the track-level list over the edit range, or the selected layers (the
// sound tool), and removing an item's effect the same ways; removing every entry of a deleted item from
// a track, putting base values back, and setting or removing an effect on every selected layer. Each
// path runs inside the editor's edit bracket or track-level edit (the edit lock), re-times the notes
// when the effect alters time and marks the changed notes for re-rendering. Relies on the effect edits
// (effect_value_edits.h, track_effect_edits.h), re-timing (note_time_effects.h), document/ (selection,
// groups, visibility), the editor's edit brackets and the palette's modes and previews. Main thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;
struct DLTrack;
struct NoteGroupNode;

// Bits of the flags of DLApplyPaletteEffect.
constexpr uint32_t kPaletteApplyForced = 1;    // apply even when an integral slider rounds to 0
constexpr uint32_t kPaletteApplyAbsolute = 2;  // the value is the parameter itself, not an offset

// Applies value to slider (0..2) of the key's effect: a whole-number slider is rounded first, and a
// value rounded to 0 does nothing (0 is returned) unless editMode or kPaletteApplyForced is given.
// With the sound tool the selected layers take it (and the notes being recorded from liveSource);
// with no notes selected or in time-range mode the track-level entry over the edit range for the
// selected layers; otherwise each selected visible note that no selected group covers (percussion
// notes only for effects that act on them), over its part of the selected range, and each selected
// group whose parent is not selected (a percussion group never takes a pitch-only effect). While MIDI
// learn is on only the key chosen for learning takes the value (DLLearnKeyEffect). Returns 1.
int64_t DLApplyPaletteEffect(EffectKey key, uint32_t slider, int32_t liveSource, bool editMode, uint32_t flags,
                             float value);

// Removes the key's effect the same ways: from the selected layers, the track-level entry of the
// selected layers over the edit range, or the selected visible notes and selected groups; while MIDI
// learn is on, only from the key chosen for learning (DLLearnKeyRemoveEffect).
void DLRemovePaletteEffect(EffectKey key);

// Removes every entry of the key from a track (-1 = current): its track-level list, every note body
// and every group. On the current track this happens inside one edit bracket over all its notes (one
// undo step; nothing when the bracket is refused); other tracks change without one.
void DLRemoveEffectFromTrack(EffectKey key, int32_t track);

// Copies the base values of the key's entries back into their current values on the target notes: the
// selected notes (unless time-range mode is on), else the notes overlapping the selected range, else
// every note of the current track; inside one edit bracket (storeUndo asks the bracket for an undo step).
void DLResetEffectValues(EffectKey key, bool storeUndo);

// Whether the note sounds through a Quantize Pitch: an entry of the gathered track-level list or of
// the body's own list has the type with a non-zero first constant (a combo: one of its steps at the
// combo's position, DLEffectHasTypeValue). Never for a percussion body or a missing one.
bool DLNoteHasQuantizePitch(const DLNoteData* body, const DLNote* note, int32_t track);

// Whether the group or a group enclosing it holds an entry of key1 or key2.
bool NoteGroupHasEffect(DLTrack* track, const NoteGroupNode* group, EffectKey key1, EffectKey key2);

// DLLayerEffectsEdit (values are offsets unless absolute) or DLLayerRemoveEffect on every selected
// layer of the current track.
void DLLayersSetEffect(EffectKey key, const float* values, bool absolute);
void DLLayersRemoveEffect(EffectKey key);
