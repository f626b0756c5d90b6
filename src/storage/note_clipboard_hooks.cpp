// The higher services of the note clipboard (see note_clipboard_hooks.h): each call goes to the installed
// service, or does its default. Main thread.
#include "storage/note_clipboard_hooks.h"

#include "document/note_data.h"

namespace {

NoteClipboardHooks installed = {};

}  // namespace

NoteClipboardHooks SetNoteClipboardHooks(NoteClipboardHooks hooks) {
    const NoteClipboardHooks previous = installed;
    installed = hooks;
    return previous;
}

int32_t NoteClipboardRenderCopy(DLNoteData* body, DLNoteData** copy, const DLNote* note, int32_t track) {
    if (installed.renderCopy != nullptr) return installed.renderCopy(body, copy, note, track);
    *copy = nullptr;
    return NoteDataCopy(body, copy, false, false, true, 0, nullptr, true, -1.0f, -1.0f, true);
}

void NoteClipboardMarkPlaybackDirty(int32_t track, float start, float end) {
    if (installed.markPlaybackRenderDirty != nullptr) installed.markPlaybackRenderDirty(track, start, end);
}

void NoteClipboardTemporalEffectCopy() {
    if (installed.temporalEffectCopy != nullptr) installed.temporalEffectCopy();
}

bool NoteClipboardTemporalEffectPaste(float time) {
    return installed.temporalEffectPaste != nullptr && installed.temporalEffectPaste(time);
}

void NoteClipboardGroupSelectedNotes() {
    if (installed.groupSelectedNotes != nullptr) installed.groupSelectedNotes();
}

void NoteClipboardClearScrollRequest() {
    if (installed.clearScrollRequest != nullptr) installed.clearScrollRequest();
}
