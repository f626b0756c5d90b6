// Previews of how a note will sound after its effects, without rendering it: the sounding pitch that
// the editor, the scale snapping and the notation show, and the level its level effects add. Relies on document/note_record.h. Main thread,
// reading the note under the caller's edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;
struct NoteGroupNode;

// The note's sounding pitch as a MIDI number 0..127 after the pitch effects of the note and its layer
// (track -1 = current). 0 for a null note.
// Interim: pitch effects are not applied yet; gives the stored pitch + 0.5, truncated and clamped.
int32_t DLNoteMidiPitchWithEffects(const DLNote* note, int32_t track);

// The level in dB that the level effects of the note (body: its body; group: its resolved group node,
// or null) apply on the track (-1 = current); 0 without such effects or for a null body.
// Interim: level effects are not read yet; always 0 dB.
int32_t DLNoteEffectLevel(const DLNoteData* body, const DLNote* note, int32_t track, const NoteGroupNode* group);
