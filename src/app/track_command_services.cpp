// The track commands' services (see track_command_services.h) and the small adapters from the hook
// arguments to each service's own call. Relies on editor/drag/drag_action.h, editor/view/current_track_view.h,
// platform/mouse_tracking.h, audio_io/preview_playback.h, audio_io/playback/transport.h (a main playback runs),
// audio_io/capture_counters.h, storage/undo_change_set.h, editor/notes/note_image_cache.h,
// document/progress_overlay.h, document/tracks/layer_render_state.h,
// document/analysis/analysis_parameters.h and engine/fepping/wave_checks.h. Main thread.
#include "app/track_command_services.h"

#include "audio_io/capture_counters.h"
#include "audio_io/playback/preview_playback.h"
#include "audio_io/playback/transport.h"
#include "document/document_changes.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping/wave_checks.h"
#include "editor/view/current_track_view.h"
#include "editor/drag/drag_action.h"
#include "document/progress_overlay.h"
#include "editor/notes/note_image_cache.h"
#include "gui/toolkit/progress_overlay.h"
#include "platform/mouse_tracking.h"
#include "recognition/bar_detection.h"
#include "document/tracks/layer_render_state.h"
#include "document/tracks/track_change_mark.h"
#include "render/fepple_cuts.h"
#include "document/feps/fep_list_marks.h"
#include "storage/undo_change_set.h"

namespace {

void CancelEditorDrag() {
    DragAction = 0;
    ResetMouseTracking();
}

// The device format code of 44100 Hz 16-bit stereo.
constexpr int32_t kFormatStereo44100x16 = 7;

// 44100 Hz 16-bit stereo, the default frame time, the frequency range, the analysis
// values and cleared layer render state.
void PrepareEmptyTrack(int32_t track) {
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return;
    DLWaveFormatFromCode(kFormatStereo44100x16, &DLTracks[track].sourceFormat);
    DLSetTargetFrameTime(0, &DLTargetFrameTime);
    DLTrackSetFrequencyRange(track, 1);
    DLTrackPrepareAnalysis(track, 1, kAnalysisModeDefault);
    DLTrackResetLayerRenderState(track);
}

void StopPreview() {
    DLStopPreviewPlayback(1, 0);
}

void StorePlainUndoStep() {
    DLStoreUndoStep(nullptr, 0, -1, 0, 0);
}

// One step holding every note of the listed tracks, stored under the first of them.
void StoreTracksUndoStep(const uint32_t* tracks, uint32_t count) {
    if (count == 0) return;
    UndoChangeSet changes = {};
    UndoChangeSetInit(&changes, static_cast<int32_t>(tracks[0]), 0);
    for (uint32_t k = 0; k < count; ++k) UndoChangeSetAddAllNotes(&changes, static_cast<int32_t>(tracks[k]));
    DLStoreUndoStep(&changes, 0, static_cast<int32_t>(tracks[0]), 0, 0);
    UndoChangeSetFree(&changes);
}

void BeginTrackProgress(const char16_t* text) {
    BeginProgress(text, 0, 0, 0, false, -1);
}

void SetTrackProgress(int32_t percent) {
    SetProgress(percent, nullptr, false);
}

// The detect-rhythm command always detects from scratch: no bar lines kept, no flags, a fresh onset curve.
void DetectRhythmFromScratch(int32_t mode, int32_t track) {
    (void)mode;
    DLDetectRhythm(0, 0, 0, track);
}

// The mixer renders notes as they play, so no rendered audio goes out of date: what a changed track
// changes is its Fep's or FepCut's changed mark.
void MarkTrackChanged(const DocumentChangeRecord& record) {
    DLTrackMarkChanged(0, record.track);
}

DocumentChangeListenerId trackChangedListener = 0;

}  // namespace

void InstallTrackCommandServices() {
    TrackCommandHooks hooks = {};
    hooks.cancelDrag = CancelEditorDrag;
    hooks.playingMain = DLIsPlayingMain;
    hooks.stopPreview = StopPreview;
    hooks.storeUndoStep = StorePlainUndoStep;
    hooks.storeTracksUndoStep = StoreTracksUndoStep;
    hooks.setCurrentTrackView = SetCurrentTrackView;
    hooks.beginProgress = BeginTrackProgress;
    hooks.setProgress = SetTrackProgress;
    hooks.endProgress = EndProgress;
    hooks.detectRhythm = DetectRhythmFromScratch;
    hooks.prepareEmptyTrack = PrepareEmptyTrack;
    SetTrackCommandHooks(hooks);
    StopListeningToDocumentChanges(trackChangedListener);
    trackChangedListener = ListenToDocumentChanges(DocumentChange::TrackChanged, MarkTrackChanged);
}
