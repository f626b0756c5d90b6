// Previews of how a note will sound after its effects, without rendering it: the sounding pitch that
// the editor, the scale snapping and the notation show. Relies on document/note_record.h. Main thread,
// reading the note under the caller's edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// The note's sounding pitch as a MIDI number 0..127 after the pitch effects of the note and its layer
// (track -1 = current). 0 for a null note.
// Interim: pitch effects are not applied yet; gives the stored pitch + 0.5, truncated and clamped.
int32_t DLNoteMidiPitchWithEffects(const DLNote* note, int32_t track);
