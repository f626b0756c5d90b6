// Making a Fep current, unloading it, and making room for one (see fep_loading.h). Main thread.
#include "document/fep_loading.h"

#include <algorithm>

#include "document/edit_lock.h"
#include "document/fep_view_hooks.h"
#include "document/fep_view_state.h"
#include "document/panel_refresh.h"
#include "document/previous_fep.h"
#include "document/selection.h"
#include "document/track_command_hooks.h"
#include "document/fep_reveal_mark.h"
#include "document/note_command_hooks.h"
#include "document/note_group_tree.h"
#include "document/note_set.h"
#include "document/note_sorting.h"
#include "document/rhythm_command.h"
#include "document/track_extent.h"
#include "document/track_modified.h"
#include "document/track_tempo.h"
#include "document/track_table.h"
#include "platform/clocks.h"
#include "storage/fep_list.h"
#include "storage/fep_list_selection.h"

namespace {

// Removes a document's track, leaving its slot counted and free.
void RemoveDocumentTrack(int32_t* track) {
    if (*track < 0) return;
    if (*track == DLCurrentTrack) {
        DLCurrentTrack = -1;
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
    }
    if (static_cast<uint32_t>(*track) < DLNumTracks) DLRemoveTrack(static_cast<uint32_t>(*track), 0);
    *track = -1;
}

// Project files below this version placed the bar lines of a separated Fep with an older detection.
constexpr int32_t kImprovedBarLinesVersion = 118;

// Detects the bar lines of a separated Fep read from an older file again, after one undo step.
void RecalculateSeparationBarLines() {
    TrackCommandStoreUndoStep();
    DLTrackDetectRhythm(true, 1, -1);
    TrackCommandApplyTimeEffectsFrom(0.0f, -1);
    FepStoreDurationAndTempo();
    DLTrackSetModified(-1, 1);
    FepViewShowTimedStatus(
        "The barline positions have been recalculated using an improved algorithm.\n \nUse Undo to go back.");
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

// The video window follows the document: closed without a video; otherwise looped over the stored
// selected range when the selection starts inside it, and sought to the selection's start.
// Interim: the video window is not opened on the entry's video file or titled yet.
void FollowVideo(const FepListEntry& entry) {
    if (entry.sourceCopyName[0] == 0) {
        FepViewCloseVideo();
        return;
    }
    float start = -1.0f;
    float end = -1.0f;
    FepViewStoredTimeRange(&start, &end);
    const NoteSet* selection = NoteSelectionSet;
    const bool selectionInside = selection != nullptr && selection->start < end - 0.001f;
    if (end >= 0.0f && end > start + 0.001f && selectionInside) FepViewLoopVideo(start, end - start);
    if (selection != nullptr && selection->end >= 0.0f) FepViewSeekVideo(std::max(0.0f, selection->start));
}

// The state that depends on the current document, refreshed once it is shown: input-device layers,
// side panels, the document revealed in the FepList panel, the layer solo state, the groups and the
// pointer status.
// Interim: referenced palette Feps, the input-layer and Sounds panels and layer 0's panel mark wait.
void RefreshDependentState(int32_t fep, int32_t cut) {
    FepViewSyncInputDeviceLayers();
    FepViewRebuildSidePanels();
    FepMarkModified(fep, cut);
    FepViewUpdateLayerSolo();
    NoteGroupsMarkChanged(-1);
    FepViewRefreshPointerStatus();
}

}  // namespace

void FepActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection) {
    // Tested unsigned, so -1 and every other negative index is refused.
    if (static_cast<uint32_t>(fep) >= FepListCount || FepListEntries == nullptr) return;
    int32_t cut = cutNumber < 0 ? FepListEntries[fep].currentCut : cutNumber;
    if (cut > FepListEntries[fep].cutCount) return;
    // A Fep still being separated cannot be opened.
    if (FepListEntries[fep].fepperState != kFepperStateFinished) return;
    // Interim: live input into layers is not stopped first; input layers are not built yet.
    if (FepViewInputBusy()) return;
    // An unloaded Fep whose project file is gone: the finished entries whose files are gone go instead.
    if (FepListEntries[fep].track < 0 && !FepViewDocumentFileExists(fep)) {
        FepViewPruneMissingFeps();
        return;
    }
    FepViewSmoothScrollStep();
    const bool currentInRange = static_cast<uint32_t>(CurrentFep) < FepListCount;
    const bool another = fep != CurrentFep || !currentInRange || cut != FepListEntries[CurrentFep].currentCut;
    if (another) {
        FepStoreViewState(static_cast<uint32_t>(keepSelection));
        FepViewStopPlayback();
    }
    EditLockGuard lock;
    if (another) {
        PreviousFep = CurrentFep;
        PreviousFepCut = currentInRange ? FepListEntries[CurrentFep].currentCut : 0;
    }
    CurrentFep = fep;
    FepListEntry& entry = FepListEntries[fep];
    // An unloaded Sound Palette is a folder: cut number 0 opens or closes its FepCut list.
    if (entry.track < 0 && FepViewIsPalette(fep) && cut == 0) {
        if ((entry.flags & kFepShowCuts) != 0) {
            entry.flags &= static_cast<uint16_t>(~kFepShowCuts);
            return;
        }
        cut = entry.cutCount == 0 ? 0 : std::max<int32_t>(1, entry.currentCut);
        entry.flags |= kFepShowCuts;
    }
    entry.currentCut = static_cast<uint8_t>(cut);
    FepViewResetTransientState();
    // Interim: no input layer is stopped and the FepList panel is not told of the switch; neither exists.
    FepViewCancelPaletteDrag();
    RequestPanelRefresh();
    const bool wasLoaded = entry.track >= 0;
    FepViewClearLoadedFormatVersion();
    if (FepViewEnsureLoaded(fep)) {
        FepViewSetInstrumentsMasterFlag();
        if (cut > entry.cutCount) {
            cut = 0;
            entry.currentCut = 0;
        }
        const int32_t track = FepTrackOf(fep, cut);
        if (track < 0) {
            // A document without a track (a palette folder) shows nothing selected.
            TrackCommandStopPreview();
            NoteSelectionClear(kClearCollapseRange, kClearRefresh, kClearEndEffectEdit);
            NoteCommandClearSelectedBars();
            StoreSelectionOf(fep, cut);
        } else {
            FepViewSmoothScrollStop();
            if ((!wasLoaded || track != DLCurrentTrack) && !TrackCommandSetCurrentTrackView(track, 0)) return;
            DLCurrentTrack = track;
            CurrentNoteIndex = -1;
            SecondNoteIndex = -1;
            if (FepViewStart(fep, cut) == -1.0f) FepSetViewStart(fep, cut, std::max(0.0f, DLTracks[track].startTime));
            const float zoom = FepViewScale(fep, cut);
            FepViewSetTimeZoom(zoom);
            FepViewSetScrollOffset(std::min(FepViewScrollOffsetMax(), zoom * 32.0f * FepViewStart(fep, cut)));
            float low = 0.0f;
            float high = 0.0f;
            FepPitchRange(fep, cut, &low, &high);
            FepViewSetFrequencyRange(low, high);
            // Interim: the editor's layout is not marked changed; the view lays itself out every frame.
            entry.loadTime = GetTime100ths();
            const bool separated = entry.sourcePath[0] != 0 || entry.uneditedPath[0] != 0;
            const bool older = FepViewLoadedFormatVersion() < kImprovedBarLinesVersion;
            if (!wasLoaded && older && entry.track == DLCurrentTrack && separated) {
                RecalculateSeparationBarLines();
            }
            StoreMissingTempo(&entry, cut);
            entry.flags &= static_cast<uint16_t>(~kFepPreviewing);
            FepViewReloadBackground();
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
    FepViewClearUndoChangedFlag(DLCurrentTrack);
    FepViewSetTrackFrequencyRange(DLCurrentTrack);
    RestoreStoredSelection(fep, cut);
    // The view start is kept inside the track: the last visible second is at most the track's end.
    const float pixelsPerSecond = FepViewTimeZoom() * 32.0f;
    const float visibleSeconds = pixelsPerSecond > 0.0f ? FepViewVisibleWidth() / pixelsPerSecond : 0.0f;
    const float latest = static_cast<float>(DLTrackDuration(-1)) - visibleSeconds;
    const float viewStart = std::max(current->startTime, std::min(FepViewStart(fep, cut), latest));
    // Without a selection in view, the cursor goes to the view's left edge.
    if (NoteSelectionSet != nullptr && (NoteSelectionSet->end < 0.0f || NoteSelectionSet->start > viewStart)) {
        NoteSelectionSet->start = std::max(current->startTime, viewStart);
        NoteSelectionSet->end = NoteSelectionSet->start;
    }
    // Interim: the view jumps to the start at once; there is no smooth scroll yet.
    FepViewSetScrollOffset(std::min(FepViewScrollOffsetMax(), TimeToScrollPixels(viewStart)));
    FepViewSmoothScrollStep();
    RefreshDependentState(fep, cut);
    FollowVideo(entry);
}

void FepSwitchToPrevious() {
    if (PreviousFep >= 0) FepActivate(PreviousFep, PreviousFepCut, 0);
}

bool HasPreviousFep() {
    return PreviousFep >= 0 && static_cast<uint32_t>(PreviousFep) < FepListCount;
}

int32_t CurrentFepIndex() {
    return CurrentFep;
}

int32_t FepUnload(int32_t fep, int32_t noQuestion, int32_t /*allowCancel*/) {
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0 || FepListEntries[index].track < 0) return 0;
    FepListEntry& entry = FepListEntries[index];
    RemoveDocumentTrack(&entry.track);
    entry.flags &= static_cast<uint16_t>(~kFepShowCuts);
    FepListInvalidateReferences(index, -1, noQuestion != 0);
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
        RemoveDocumentTrack(&entry.cuts[cut].track);
    }
    return 1;
}

bool FepListMakeTrackRoom(bool* unloaded, int32_t /*entryIndex*/) {
    if (unloaded != nullptr) *unloaded = false;
    if (DLNumTracks < kMaxTracks) return true;
    for (uint32_t track = 0; track < DLNumTracks; ++track) {
        if ((DLTracks[track].flags & kTrackSlotInUse) == 0) return true;
    }
    return false;
}
