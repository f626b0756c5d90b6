// Locked layers of running scripts (see note_layer_lock.h): the question goes to the installed hook; a
// question while none is installed stops the program.
#include "document/notes/note_layer_lock.h"

#include "platform/required_hook.h"

namespace {

NoteLayerLockHook installedHook = nullptr;

}  // namespace

bool NoteIsOnLockedLayer(const DLNote* note, int32_t track, int32_t flag) {
    if (note == nullptr) return false;
    return RequiredHook(installedHook, "NoteLayerLockHook")(note, track, flag);
}

NoteLayerLockHook SetNoteLayerLockHook(NoteLayerLockHook hook) {
    const NoteLayerLockHook previous = installedHook;
    installedHook = hook;
    return previous;
}
