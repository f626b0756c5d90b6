// Whether a note lies on a layer that a running script has locked against editing. Relies on
// document/note_record.h. Main thread.
#pragma once

#include <cstdint>

struct DLNote;

// Whether the note's layer (its body's layer id; 65535 = layer 0) is locked on the track (-1 = current).
// flag is passed on by the selection and note-set code and not looked at.
// Interim: no script locks layers yet, so no note is on a locked layer.
bool NoteIsOnLockedLayer(const DLNote* note, int32_t track, int32_t flag);
