// Making a document current (see fep_activation.h): the FepList entry's document is loaded through
// storage/, its view restored into the editing view (editor/), and the panels, input layers, layer solo
// state and the video window (app/dialogs/) follow it directly. Main thread; the edit lock is taken
// once the document is loaded.
#include "app/activation/fep_activation.h"

#include <algorithm>
#include <cmath>

#include "editor/fep_view_display.h"
#include "app/dialogs/video_window.h"
#include "audio_io/capture_counters.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/playback/transport.h"
#include "platform/timed_status.h"
#include "document/selection/bar_selection.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_reveal_mark.h"
#include "document/feps/fep_view_state.h"
#include "document/notes/note_chord_groups.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/panel_refresh.h"
#include "document/feps/previous_fep.h"
#include "document/timing/rhythm_command.h"
#include "document/selection/selection.h"
#include "document/tracks/timbre_training_switch.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_modified.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "document/tracks/track_time_effects.h"
#include "editor/editor_state_routines.h"
#include "recognition/layer_new_mark.h"
#include "document/layers_panel_add_list.h"
#include "editor/side_panels.h"
#include "editor/view/view_after_restore.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_time_axis.h"
#include "document/analysis/analysis_parameters.h"
#include "gui/frame_drawing.h"
#include "platform/clocks.h"
#include "recognition/instrument_training.h"
#include "document/tracks/layer_operations.h"
#include "sounds/layer_sounds.h"
#include "editor/effects/palette_notices.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_paths.h"
#include "document/feps/fep_list_selection.h"
#include "document/feps/fep_name_kinds.h"
#include "audio_io/playback/fep_time_range.h"
#include "storage/project_open.h"

namespace {

// Holds the documents lock for a scope when asked to.
class DocumentsLockScope {
public:
    explicit DocumentsLockScope(bool take) : held_(take && LockDocuments(0x7fffffff) == 0) {}
    ~DocumentsLockScope() {
        if (held_) UnlockDocuments();
    }
    DocumentsLockScope(const DocumentsLockScope&) = delete;
    DocumentsLockScope& operator=(const DocumentsLockScope&) = delete;

private:
    bool held_;
};

// Stops playback and recording when something plays or records.
void StopPlayback() {
    if (DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr)) DLStopPlayback(false, false);
}

// The view shows low..high Hz; its pitch bounds are 12 x log2(32 x f / 440) + 9 of each, unrounded.
void SetViewFrequencyRange(float low, float high) {
    ViewFreqRange[0] = low;
    ViewFreqRange[1] = high;
    ViewPitchRange[0] = 12.0f * std::log2(32.0f * low / 440.0f) + 9.0f;
    ViewPitchRange[1] = 12.0f * std::log2(32.0f * high / 440.0f) + 9.0f;
}

// Project files below this version placed the bar lines of a separated Fep with an older detection.
constexpr int32_t kImprovedBarLinesVersion = 118;

// Detects the bar lines of a separated Fep read from an older file again, after one undo step.
void RecalculateSeparationBarLines() {
    TrackCommandStoreUndoStep();
    DLTrackDetectRhythm(true, 1, -1);
    DLTrackApplyTimeEffectsFrom(0.0f, -1);
    FepStoreDurationAndTempo();
    DLTrackSetModified(-1, 1);
    DLShowTimedStatus(
        u"The barline positions have been recalculated using an improved algorithm.\n \nUse Undo to go back.");
}

// A document without a stored tempo takes the current track's.
void StoreMissingTempo(FepListEntry* entry, int32_t cut) {
    const float tempo = DLTrackTempo(DLCurrentTrack);
    if (cut >= 1 && cut <= entry->cutCount && entry->cuts != nullptr) {
        if (entry->cuts[cut - 1].tempo <= 0.0f) entry->cuts[cut - 1].tempo = tempo;
        return;
    }
    if (entry->tempo <= 0.0f || entry->tempoCopy <= 0.0f) {
        entry->tempo = tempo;
        entry->tempoCopy = tempo;
    }
}

// Gives the track the document's stored selection and selected range.
void RestoreStoredSelection(int32_t fep, int32_t cut) {
    const FepListEntry& entry = FepListEntries[fep];
    if (cut >= 1 && cut <= entry.cutCount) {
        FepCutRestoreSelection(fep, cut - 1);
        FepCutRestoreSelectionRange(fep, cut - 1);
        return;
    }
    FepListRestoreSelection(fep);
    FepListRestoreSelectionRange(fep);
}

// Stores the trackless document's selection and selected range.
void StoreSelectionOf(int32_t fep, int32_t cut) {
    const FepListEntry& entry = FepListEntries[fep];
    if (cut >= 1 && cut <= entry.cutCount) {
        FepCutStoreSelection(fep, cut - 1);
        FepCutStoreSelectionRange(fep, cut - 1);
        return;
    }
    FepListStoreSelection(fep);
    FepListStoreSelectionRange(fep);
}

// The video window follows the document: closed without a video; otherwise opened on the entry's
// video file under the entry's name, looped over the stored selected range when the selection starts
// inside it, and sought to the selection's start.
void FollowVideo(const FepListEntry& entry) {
    if (entry.sourceCopyName[0] == 0) {
        VideoWindowClose();
        return;
    }
    VideoWindowOpen(FepListSourcePath(entry.fepId));
    VideoWindowSetTitle(entry.name);
    float start = -1.0f;
    float end = -1.0f;
    CurrentFepTimeRange(&start, &end);
    const NoteSet* selection = NoteSelectionSet;
    const bool selectionInside = selection != nullptr && selection->start < end - 0.001f;
    if (end >= 0.0f && end > start + 0.001f && selectionInside) VideoWindowLoop(start, end - start);
    if (selection != nullptr && selection->end >= 0.0f) VideoWindowSeek(std::max(0.0f, selection->start));
}

// The state that depends on the current document, refreshed once it is shown: the palette Feps its
// sounds refer to, input-device layers, the side, input-layer and Sounds panels, the document revealed
// in the FepList panel, the layer solo state, layer 0's panel mark, the groups and the pointer status.
void RefreshDependentState(int32_t fep, int32_t cut) {
    DLPreloadTrackSounds();
    DLSyncInputDeviceLayers();
    SidePanelsRebuild();
    DLInvalidateInputLayerPanel();
    DLInvalidateSoundsPanel();
    FepMarkModified(fep, cut);
    DLUpdateLayerSoloState();
    LayerRequestReveal(0);
    NoteGroupsMarkChanged(-1);
    RefreshPointerStatus();
}

}  // namespace

void FepActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection) {
    // Tested unsigned, so -1 and every other negative index is refused.
    if (static_cast<uint32_t>(fep) >= FepListCount || FepListEntries == nullptr) return;
    int32_t cut = cutNumber < 0 ? FepListEntries[fep].currentCut : cutNumber;
    if (cut > FepListEntries[fep].cutCount) return;
    // A Fep still being separated cannot be opened.
    if (FepListEntries[fep].fepperState != kFepperStateFinished) return;
    DLStopInputLayersIfActive();
    if (DLCheckInputBusy(1, -1)) return;
    // An unloaded Fep whose project file is gone: the finished entries whose files are gone go instead.
    if (FepListEntries[fep].track < 0 && !FepDocumentFileExists(fep)) {
        FepListPruneFinished();
        return;
    }
    SmoothScrollStep(true);
    const bool currentInRange = static_cast<uint32_t>(CurrentFep) < FepListCount;
    const bool another = fep != CurrentFep || !currentInRange || cut != FepListEntries[CurrentFep].currentCut;
    if (another) {
        FepStoreViewState(static_cast<uint32_t>(keepSelection));
        StopPlayback();
    }
    // The document is loaded before the edit lock is taken: loading takes the documents and FepList
    // locks, which rank before it. An unloaded Sound Palette whose open FepCut list cut 0 closes is a
    // folder and loads nothing.
    const bool wasLoaded = FepListEntries[fep].track >= 0;
    const bool paletteFolder = !wasLoaded && FepListEntryIsPalette(fep) && cut == 0;
    bool loaded = false;
    if (!paletteFolder || (FepListEntries[fep].flags & kFepShowCuts) == 0) {
        DLLastOpenedVersion = 0;
        loaded = FepListEnsureLoaded(fep, nullptr, 0);
    }
    // A separated Fep just read from an older file has its bar lines detected again below (when the Fep
    // itself is shown). Detection takes the documents lock, which ranks before the edit lock, so such an
    // activation holds it from here on.
    const FepListEntry& read = FepListEntries[fep];
    const bool readSeparated = read.sourcePath[0] != 0 || read.uneditedPath[0] != 0;
    const bool showsFepItself = cut == 0 || cut > read.cutCount;
    const bool redetects = loaded && !wasLoaded && showsFepItself && readSeparated &&
                           DLLastOpenedVersion < kImprovedBarLinesVersion;
    const DocumentsLockScope documents(redetects);
    EditLockGuard lock;
    if (another) {
        PreviousFep = CurrentFep;
        PreviousFepCut = currentInRange ? FepListEntries[CurrentFep].currentCut : 0;
    }
    CurrentFep = fep;
    FepListEntry& entry = FepListEntries[fep];
    // An unloaded Sound Palette is a folder: cut number 0 opens or closes its FepCut list.
    if (paletteFolder) {
        if ((entry.flags & kFepShowCuts) != 0) {
            entry.flags &= static_cast<uint16_t>(~kFepShowCuts);
            return;
        }
        cut = entry.cutCount == 0 ? 0 : std::max<int32_t>(1, entry.currentCut);
        entry.flags |= kFepShowCuts;
    }
    entry.currentCut = static_cast<uint8_t>(cut);
    ResetEditorTransientState(false);
    DLStopInputLayers(1, 1, 0);
    DLCancelPaletteDrag(1);
    RequestPanelRefresh();
    if (loaded) {
        LayersPanelSetAddListCollapsed(true);
        if (cut > entry.cutCount) {
            cut = 0;
            entry.currentCut = 0;
        }
        const int32_t track = FepTrackOf(fep, cut);
        if (track < 0) {
            // A document without a track (a palette folder) shows nothing selected.
            TrackCommandStopPreview();
            NoteSelectionClear(kClearCollapseRange, kClearRefresh, kClearEndEffectEdit);
            ClearSelectedBars();
            StoreSelectionOf(fep, cut);
        } else {
            SmoothScrollCancel();
            if ((!wasLoaded || track != DLCurrentTrack) && !TrackCommandSetCurrentTrackView(track, 0)) return;
            DLCurrentTrack = track;
            CurrentNoteIndex = -1;
            SecondNoteIndex = -1;
            if (FepViewStart(fep, cut) == -1.0f) FepSetViewStart(fep, cut, std::max(0.0f, DLTracks[track].startTime));
            const float zoom = FepViewScale(fep, cut);
            ViewZoomX = zoom;
            ViewScrollX = std::min(static_cast<float>(ViewScrollMaxX), zoom * 32.0f * FepViewStart(fep, cut));
            float low = 0.0f;
            float high = 0.0f;
            FepPitchRange(fep, cut, &low, &high);
            SetViewFrequencyRange(low, high);
            PitchLayoutChanged = 1;
            entry.loadTime = GetTime100ths();
            const bool separated = entry.sourcePath[0] != 0 || entry.uneditedPath[0] != 0;
            const bool older = DLLastOpenedVersion < kImprovedBarLinesVersion;
            if (!wasLoaded && older && entry.track == DLCurrentTrack && separated) {
                RecalculateSeparationBarLines();
            }
            StoreMissingTempo(&entry, cut);
            entry.flags &= static_cast<uint16_t>(~kFepPreviewing);
            ReloadBackgroundTexture();
        }
    }
    const DLTrack* current = DLTrackRecord(-1);
    if (current == nullptr) {
        RefreshDependentState(fep, cut);
        FollowVideo(entry);
        return;
    }
    DLSortNotes(0, -1, 1, 0, 0, true);
    DLCurrentTrackRecomputeExtent();
    NoteChordGroupsRefresh();
    if (HasUndoState(DLCurrentTrack)) *UndoDirtyFlagOf(DLCurrentTrack) = 0;
    DLTrackSetFrequencyRange(DLCurrentTrack, 0);
    RestoreStoredSelection(fep, cut);
    // The view start is kept inside the track: the last visible second is at most the track's end.
    const float pixelsPerSecond = ViewZoomX * 32.0f;
    const float visibleSeconds = pixelsPerSecond > 0.0f ? static_cast<float>(NoteAreaWidth) / pixelsPerSecond : 0.0f;
    const float latest = static_cast<float>(DLTrackDuration(-1)) - visibleSeconds;
    const float viewStart = std::max(current->startTime, std::min(FepViewStart(fep, cut), latest));
    // Without a selection in view, the cursor goes to the view's left edge.
    if (NoteSelectionSet != nullptr && (NoteSelectionSet->end < 0.0f || NoteSelectionSet->start > viewStart)) {
        NoteSelectionSet->start = std::max(current->startTime, viewStart);
        NoteSelectionSet->end = NoteSelectionSet->start;
    }
    // A forced approach to the offset, which the scroll step right after lands.
    SmoothScrollTo(true, false, false, TimeToScrollPixels(viewStart));
    SmoothScrollStep(true);
    // With instrument training on, the Fep made current is recognised again against what was taught.
    if (TimbreTrainingEnabled != 0) DLRerunInstrumentRecognition(false);
    RefreshDependentState(fep, cut);
    FollowVideo(entry);
}

void FepSwitchToPrevious() {
    if (PreviousFep >= 0) FepActivate(PreviousFep, PreviousFepCut, 0);
}
