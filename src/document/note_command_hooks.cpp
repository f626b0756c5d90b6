// The editor's services of the note editing commands (see note_command_hooks.h): each call goes to the
// installed service, or does its default. Main thread.
#include "document/note_command_hooks.h"

#include "document/edit_lock.h"

namespace {

NoteCommandHooks installed = {};

}  // namespace

NoteCommandHooks SetNoteCommandHooks(NoteCommandHooks hooks) {
    const NoteCommandHooks previous = installed;
    // The whole set is replaced, not merged: a member left null in the new set returns to its
    // default even if the previous set had a service for it.
    installed = hooks;
    return previous;
}

bool NoteCommandEditedEffectNode() {
    return installed.editedEffectNode != nullptr && installed.editedEffectNode();
}

uint32_t NoteCommandSelectedBars(const uint32_t** bars) {
    *bars = nullptr;
    return installed.selectedBars != nullptr ? installed.selectedBars(bars) : 0;
}

float NoteCommandLastClickedBarTime() {
    return installed.lastClickedBarTime != nullptr ? installed.lastClickedBarTime() : -1.0f;
}

void NoteCommandClearSelectedBars() {
    if (installed.clearSelectedBars != nullptr) installed.clearSelectedBars();
}

void NoteCommandClearNoteImages() {
    if (installed.clearNoteImages != nullptr) installed.clearNoteImages();
}

void NoteCommandScrollToTime(float start, float end) {
    if (installed.scrollToTime != nullptr) installed.scrollToTime(start, end);
}

bool NoteCommandBeginApplyingEdits(NoteSet* set, bool storeUndo) {
    // The default here takes the edit lock and the default of NoteCommandEndApplyingEdits releases
    // it, so the two services must be installed or left out together; otherwise the lock's takes
    // and releases are paired only if the one installed service does its half.
    if (installed.beginApplyingEdits != nullptr) return installed.beginApplyingEdits(set, storeUndo);
    EditLock();
    return true;
}

void NoteCommandEndApplyingEdits(NoteSet* set) {
    if (installed.endApplyingEdits != nullptr) {
        installed.endApplyingEdits(set);
        return;
    }
    EditUnlock();
}

void NoteCommandSnapTimeToGrid(float* time, int32_t direction) {
    if (installed.snapTimeToGrid != nullptr) installed.snapTimeToGrid(time, direction);
}


uint32_t NoteCommandBuildBeatSubdivisions(BeatGridEntry* table) {
    if (installed.buildBeatSubdivisions != nullptr) {
        const uint32_t n = installed.buildBeatSubdivisions(table);
        // A count above kMaxBeatSubdivisions is refused and handled like a missing service: the
        // first entry is overwritten with {1.0, 0} and the result is 0. A count of 0 from the
        // service itself passes through, leaving the table as the service left it.
        if (n <= kMaxBeatSubdivisions) return n;
    }
    table[0] = BeatGridEntry{1.0, 0};
    return 0;
}

bool NoteCommandNoteEffectSet(DLNote* note, uint64_t key, float value) {
    return installed.noteEffectSet != nullptr && installed.noteEffectSet(note, key, value);
}
