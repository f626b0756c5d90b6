// The shell's services of the media exports (see media_export_services.h). Relies on
// render/render_file.h, render/note_rendering.h, render/effects/note_time_effects.h
// and scripting/python_library_calls.h. Main thread.
#include "app/media_export_services.h"

#include "document/notes/note_record.h"
#include "media/media_export_hooks.h"
#include "render/effects/note_time_effects.h"
#include "render/note_rendering.h"
#include "render/render_file.h"
#include "scripting/python_library_calls.h"

namespace {

void ApplyNoteTimeEffects(DLNote* note, int32_t track) { DLNoteApplyTimeEffects(note, track, nullptr, 0); }

// Renders the note's body in preview mode into a body of its own and passes on FepRenderNote's
// result, which the MIDI export treats as failure when it is 0.
int32_t RenderNotePreviewCopy(DLNote* note, int32_t track, DLNoteData** copy) {
    return FepRenderNote(note->part.body, copy, note, track, kRenderModePreview, 0.0f, nullptr, 0, 0.0f, -1.0f);
}

}  // namespace

// The wave render and the stem container fit their hooks as they are; the other two need adapters
// that fill in fixed arguments.
void InstallMediaExportServices() {
    MediaExportHooks hooks{};
    hooks.renderToWave = FepRenderToWaveFile;
    hooks.saveStems = SaveStemContainer;
    hooks.applyTimeEffects = ApplyNoteTimeEffects;
    hooks.renderNoteCopy = RenderNotePreviewCopy;
    SetMediaExportHooks(hooks);
}
