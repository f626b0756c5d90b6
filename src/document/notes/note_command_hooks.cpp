// The editor's services of the note editing commands (see note_command_hooks.h): each call goes to the
// installed service; a call without one stops the program. Main thread.
#include "document/notes/note_command_hooks.h"

#include "platform/required_hook.h"

namespace {

NoteCommandHooks installed = {};

}  // namespace

NoteCommandHooks SetNoteCommandHooks(NoteCommandHooks hooks) {
    const NoteCommandHooks previous = installed;
    installed = hooks;
    return previous;
}

void NoteCommandScrollToTime(float start, float end) {
    RequiredHook(installed.scrollToTime, "NoteCommandHooks.scrollToTime")(start, end);
}

bool NoteCommandBeginApplyingEdits(NoteSet* set, bool storeUndo) {
    return RequiredHook(installed.beginApplyingEdits, "NoteCommandHooks.beginApplyingEdits")(set, storeUndo);
}

void NoteCommandEndApplyingEdits(NoteSet* set) {
    RequiredHook(installed.endApplyingEdits, "NoteCommandHooks.endApplyingEdits")(set);
}

void NoteCommandSnapTimeToGrid(float* time, int32_t direction) {
    RequiredHook(installed.snapTimeToGrid, "NoteCommandHooks.snapTimeToGrid")(time, direction);
}


bool NoteCommandNoteEffectSet(DLNote* note, uint64_t key, float value) {
    return RequiredHook(installed.noteEffectSet, "NoteCommandHooks.noteEffectSet")(note, key, value);
}
