// Timbre teaching's services (see training_services.h). Relies on render/note_rendering.h (the plain
// copy render), app/document_title.h, document/progress_overlay.h, the engine's voice setting and
// document/tracks/layer_render_state.h (the re-run bracket), editor/view/view_time_axis.h (the view test),
// storage/note_clipboard.h (the clipboard's notes); also the default layers a Fep loaded from the
// FepList gets while training is on (recognition/instrument_recognition.h). Main thread.
#include "app/training_services.h"

#include "document/document_title.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/analysis_modes.h"
#include "document/progress_overlay.h"
#include "platform/message_text.h"
#include "document/notes/note_data.h"
#include "editor/view/view_time_axis.h"
#include "recognition/instrument_recognition.h"
#include "recognition/training_hooks.h"
#include "document/tracks/layer_render_state.h"
#include "render/note_rendering.h"
#include "storage/fep_list_training_layers.h"
#include "storage/note_clipboard.h"

namespace {

DLNoteData* RenderPlainCopy(DLNoteData* body) {
    DLNoteData* copy = nullptr;
    if (FepRenderNote(body, &copy, nullptr, -1, kRenderModePlainCopy, 0.0f, nullptr, 0, 0.0f, -1.0f) != 1) {
        if (copy != nullptr) {
            DLNoteDataDestroy(copy);
            delete copy;
        }
        return nullptr;
    }
    return copy;
}

const char16_t* CurrentDocumentName() { return CurrentDocumentTitle; }

const DLNote* ClipboardNotes(uint32_t* count) {
    *count = NoteClipboard.notes != nullptr ? NoteClipboard.count : 0;
    return NoteClipboard.notes;
}

// The voice setting recognition re-runs with, and the units of the overlay's text.
constexpr uint16_t kRerunPolyphony = 1024;
constexpr uint32_t kRerunTextUnits = 256;

void BracketRerun(bool starting) {
    if (starting) {
        char16_t text[kRerunTextUnits] = {};
        LoadString(0, "MGS_DLInstFing", text, kRerunTextUnits);
        BeginProgress(text, 0, 0, 0, false, -1);
        SetProgress(0, nullptr, false);
        polyphony = kRerunPolyphony;
        return;
    }
    DLTrackResetLayerRenderState(DLCurrentTrack);
    EndProgress();
}

void AddTrainingLayers(int32_t track) {
    DLAddDefaultLayers(track);
    DLTrackResetLayerRenderState(track);
}

}  // namespace

void InstallTrainingServices() {
    SetTrainingHooks({RenderPlainCopy, CurrentDocumentName});
    SetNoteInViewHook(NoteFullyVisible);
    SetClipboardNotesHook(ClipboardNotes);
    SetRecognitionRerunHook(BracketRerun);
    SetFepListTrainingLayersService(AddTrainingLayers);
}
