// Locked layers of running scripts (see note_layer_lock.h): the question goes to the installed hook.
#include "document/note_layer_lock.h"

namespace {

NoteLayerLockHook installedHook = nullptr;

}  // namespace

bool NoteIsOnLockedLayer(const DLNote* note, int32_t track, int32_t flag) {
    if (note == nullptr || installedHook == nullptr) return false;
    return installedHook(note, track, flag);
}

NoteLayerLockHook SetNoteLayerLockHook(NoteLayerLockHook hook) {
    const NoteLayerLockHook previous = installedHook;
    installedHook = hook;
    return previous;
}
