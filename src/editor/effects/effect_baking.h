// Baking effects into notes: each chosen note that carries effects which change its data is rendered
// with them, the rendered body replaces its analysed body and the entries now part of the data are
// dropped; the extra voices of Harmony, Chord, Reverb and Delay become notes of their own. Duration
// warps (Warp Time, Fit To Bars) stay as effects. Relies on render/note_rendering.h,
// render/effects/voice_collection.h, the effect list and the editor's edit brackets
// (editor/edit_brackets.h). Main thread; the bracket holds the edit lock while notes change.
#pragma once

#include <cstdint>

struct DLNoteData;

// Whether the body needs baking on the track (-1 = current): false for an invalid track or a null body;
// true when its own list holds an active entry whose effect changes note data
// (DLEffectChangesNoteData), else when it has frames and its target pitch differs from its data pitch
// at some frame (a percussion body compares frame 0 only).
bool DLNoteNeedsBaking(const DLNoteData* body, int32_t track);

// The bake command on the current track. Targets: the selection when it holds notes and the editor's
// time-range mode is off, else the notes overlapping the edit range (DLEffectEditRange) in a temporary
// set (an invalid range ends the command at once). One edit bracket ("MGS_renderingadjustments", one
// undo step) covers the whole command; a refused bracket changes nothing. For each target note that
// needs baking: the main voice rendered with all effects becomes its body (the old body destroyed, the
// baked entries dropped, body flag bits 9 and 11 cleared, its frequency and pitch measured again); each
// voice of its Harmony, Chord, Reverb and Delay entries becomes a copy of the note placed later by the
// voice's render time offset, with the voice's body, frequency and pitch. A failed render leaves that
// note (or voice) as it was. The notes are then sorted from the lowest baked index and the bars
// extended to the last note.
void DLBakeEffects();
