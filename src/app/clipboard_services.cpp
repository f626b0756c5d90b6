// The note clipboard's services (see clipboard_services.h) and the adapters from the hook arguments to
// each service's own call. Relies on render/note_rendering.h, render/playback_render_state.h,
// editor/note_grouping_command.h and editor/view_edit_hooks.h. Main thread.
#include "app/clipboard_services.h"

#include "editor/note_grouping_command.h"
#include "editor/view_edit_hooks.h"
#include "render/note_rendering.h"
#include "render/playback_render_state.h"
#include "storage/note_clipboard_hooks.h"

namespace {

int32_t RenderClipboardCopy(DLNoteData* body, DLNoteData** copy, const DLNote* note, int32_t track) {
    *copy = nullptr;
    return FepRenderNote(body, copy, note, track, kRenderModeClipboard, 0.0f, nullptr, 0, 0.0f, -1.0f);
}

void GroupSelection() { GroupSelectedNotes(true); }

}  // namespace

void InstallClipboardServices() {
    NoteClipboardHooks hooks = {};
    hooks.renderCopy = RenderClipboardCopy;
    hooks.markPlaybackRenderDirty = DLMarkPlaybackRenderDirty;
    // Interim: the temporal-effect editor keeps no clipboard of its own yet, so it takes no copy or paste
    // (the defaults stand).
    hooks.groupSelectedNotes = GroupSelection;
    hooks.clearScrollRequest = ClearScrollRequest;
    SetNoteClipboardHooks(hooks);
}
