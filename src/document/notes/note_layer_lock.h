// Whether a note lies on a locked layer (one without the layer-selected flag while another layer of
// the track has it). The document asks through NoteIsOnLockedLayer; the answer comes from the installed
// hook (SetNoteLayerLockHook): the program's composition root installs one under which no note is on a
// locked layer, as only running scripts lock layers, and the scripting layer puts in its own when it
// starts. A question while none is installed stops the program. Relies on document/notes/note_record.h. Main
// thread.
#pragma once

#include <cstdint>

struct DLNote;

// Whether the note's layer (its body's layer id; 65535 = layer 0) is locked on the track (-1 = current).
// flag is passed on by the selection and note-set code and not looked at. The installed hook's answer;
// false for a null note.
bool NoteIsOnLockedLayer(const DLNote* note, int32_t track, int32_t flag);

// The scripting layer's answer to NoteIsOnLockedLayer, called with a non-null note and its arguments.
using NoteLayerLockHook = bool (*)(const DLNote* note, int32_t track, int32_t flag);
// Installs the hook and returns the one it replaces. Start-up, main thread.
NoteLayerLockHook SetNoteLayerLockHook(NoteLayerLockHook hook);
