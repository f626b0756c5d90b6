// The note clipboard's services (see clipboard_services.h) and the adapters from the hook arguments to
// each service's own call. Relies on render/note_rendering.h, render/playback_render_state.h,
// editor/effects/effect_box_commands.h and editor/notes/note_grouping_command.h. Main thread.
#include "app/clipboard_services.h"

#include "editor/effects/effect_box_commands.h"
#include "editor/notes/note_grouping_command.h"
#include "render/note_rendering.h"
#include "render/playback_render_state.h"
#include "storage/note_clipboard_hooks.h"

namespace {

int32_t RenderClipboardCopy(DLNoteData* body, DLNoteData** copy, const DLNote* note, int32_t track) {
    *copy = nullptr;
    return FepRenderNote(body, copy, note, track, kRenderModeClipboard, 0.0f, nullptr, 0, 0.0f, -1.0f);
}

void GroupSelection() { GroupSelectedNotes(true); }

void CopyListedEffect() { CopyTemporalEffect(); }

bool PasteIntoListedEffects(float /*time*/) { return PasteIntoTemporalEffects(); }

}  // namespace

void InstallClipboardServices() {
    NoteClipboardHooks hooks = {};
    hooks.renderCopy = RenderClipboardCopy;
    hooks.markPlaybackRenderDirty = DLMarkPlaybackRenderDirty;
    hooks.temporalEffectCopy = CopyListedEffect;
    hooks.temporalEffectPaste = PasteIntoListedEffects;
    hooks.groupSelectedNotes = GroupSelection;
    SetNoteClipboardHooks(hooks);
}
