// The higher services of the note clipboard (see note_clipboard_hooks.h): each call goes to the installed service;
// a call without one stops the program. Main thread.
#include "storage/note_clipboard_hooks.h"

#include "platform/required_hook.h"

namespace {

NoteClipboardHooks installed = {};

}  // namespace

NoteClipboardHooks SetNoteClipboardHooks(NoteClipboardHooks hooks) {
    const NoteClipboardHooks previous = installed;
    installed = hooks;
    return previous;
}

int32_t NoteClipboardRenderCopy(DLNoteData* body, DLNoteData** copy, const DLNote* note, int32_t track) {
    return RequiredHook(installed.renderCopy, "NoteClipboardHooks.renderCopy")(body, copy, note, track);
}

void NoteClipboardMarkPlaybackDirty(int32_t track, float start, float end) {
    RequiredHook(installed.markPlaybackRenderDirty, "NoteClipboardHooks.markPlaybackRenderDirty")(track, start, end);
}

void NoteClipboardTemporalEffectCopy() {
    RequiredHook(installed.temporalEffectCopy, "NoteClipboardHooks.temporalEffectCopy")();
}

bool NoteClipboardTemporalEffectPaste(float time) {
    return RequiredHook(installed.temporalEffectPaste, "NoteClipboardHooks.temporalEffectPaste")(time);
}

void NoteClipboardGroupSelectedNotes() {
    RequiredHook(installed.groupSelectedNotes, "NoteClipboardHooks.groupSelectedNotes")();
}
