// Locked layers of running scripts (see note_layer_lock.h).
#include "script_api/note_layer_lock.h"

bool NoteIsOnLockedLayer(const DLNote* note, int32_t track, int32_t flag) {
    (void)note;
    (void)track;
    (void)flag;
    return false;
}
