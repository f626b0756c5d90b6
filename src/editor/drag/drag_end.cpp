// EndDragAction, the end callback of every editor drag (see drag_callbacks.h): commits what the drag
// left provisional by its action (the playback range, stretched and re-pitched notes, the Fep's duration
// and tempo, a sort of large selections), or, when the drag was cancelled, puts the playback range back
// as it was at the press; then the common end. Relies on the drag's snapshots
// (editor/drag/note_drag_snapshots.h). Main thread; the commit loops take the edit lock.
#include "editor/drag/drag_callbacks.h"

#include <algorithm>
#include <cmath>

#include "document/document_changes.h"
#include "document/selection/bulk_edit_state.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_state.h"
#include "document/analysis/frame_ranges.h"
#include "editor/drag/group_effect_scaling.h"
#include "document/notes/note_data.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_stretch.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/editor_state_routines.h"
#include "editor/loop_drop_area.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/notes/note_waveform_editor.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/effects/temporal_effect_mouse.h"
#include "notation/score/bar_line_redetection.h"
#include "platform/mouse_tracking.h"
#include "recognition/onset_curve.h"
#include "render/effects/note_time_effects.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

// Ranges shorter than this are cleared at the end of a range drag.
constexpr float kShortestRange = 0.001f;
constexpr uint32_t kSortAtEndFrom = 1024;
// Track flag bits that decide whether a bar-line drag keeps the tempo.
constexpr uint8_t kKeepTempoFlag = 0x01;
constexpr uint8_t kNoKeepTempoFlag = 0x08;
// The detection flags of the bar lines after a dragged one once the drag ends.
constexpr uint32_t kRedetectAtDragEnd = 0x40000;

bool RangeDrag(uint32_t action) {
    return action == kDragRangeStart || action == kDragRangeEnd || action == kDragRangeMove;
}

// Rebuilds every selected note from its body snapshot with the last pitch ratio.
void CommitPitch() {
    const NoteSet* selection = NoteSelectionSet;
    DLTrack* track = DLTrackRecord(-1);
    if (selection == nullptr || track == nullptr || DragBodySnapshots.empty()) return;
    BulkEditScope editing;
    EditLockGuard lock;
    const uint32_t count = std::min<uint32_t>(selection->count, static_cast<uint32_t>(DragBodySnapshots.size()));
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t index = selection->indexes[k];
        if (index >= track->noteLists[0].count || DragBodySnapshots[k] == nullptr) continue;
        DLNote& note = track->noteLists[0].notes[index];
        if (note.part.body != nullptr && NoteDataIsPercussion(note.part.body)) continue;
        NoteStretch(&note, DragBodySnapshots[k], LastPitchRatio, kNoteStretchPitch, -1);
    }
}

// The bodies were stretched at every step; the notes stretched far are filled again.
void CommitStretch() {
    if (DragBodySnapshots.empty()) return;
    SelectionUpsampleStretchedNotes();
    if (HoverGroup != 0) NoteGroupDropEffectCopies(HoverGroup);
}

void SortLargeSelection() {
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || selection->count < kSortAtEndFrom) return;
    bool full = true;
    if (selection->count == kSortAtEndFrom && !DragOriginalNotes.empty()) {
        const DLTrack* track = DLTrackRecord(-1);
        const uint32_t index = selection->indexes[0];
        if (track != nullptr && index < track->noteLists[0].count) {
            full = std::fabs(track->noteLists[0].notes[index].start - DragOriginalNotes[0].start) > 30.0f;
        }
    }
    DLSortNotes(0, -1, 0, 0, 0, full);
}

// Unless the tempo is kept or the drag was cancelled, the bar lines after the dragged one are detected
// again (the documents lock it takes ranks below the edit lock, so none is held here) and the track's
// timed effects follow it.
void EndBarLineDrag(bool cancelled) {
    const DLTrack* track = DLTrackRecord(-1);
    const bool keepBit =
        track != nullptr && (track->flags & kKeepTempoFlag) != 0 && (track->flags & kNoKeepTempoFlag) == 0;
    if (!cancelled && KeepTempo == 0 && !keepBit && track != nullptr && track->tables != nullptr &&
        HoverBarLine >= 0 && static_cast<uint32_t>(HoverBarLine) < track->barCount) {
        const float dragged = track->tables->barLineTimes[HoverBarLine];
        BeginBusyCursor();
        RedetectBarLinesFrom(HoverBarLine, kRedetectAtDragEnd, 1);
        EndBusyCursor();
        FreeOnsetCurveCache();
        EditLockGuard lock;
        DLTrackApplyTimeEffectsFrom(-1, dragged);
    }
    FreeOnsetCurveCache();
    FepStoreDurationAndTempo();
}

void Commit(uint32_t action) {
    if (action == kDragMoveNotes) LoopDropAreaDrop();
    if (action == kDragNoteWaveform) {
        const NoteSet* selection = NoteSelectionSet;
        const DLTrack* track = DLTrackRecord(-1);
        if (selection != nullptr && selection->count == 1 && track != nullptr &&
            selection->indexes[0] < track->noteLists[0].count) {
            ShowNoteWaveform(&track->noteLists[0].notes[selection->indexes[0]], true);
        }
    }
    if (RangeDrag(action)) {
        float start = -1.0f;
        float end = -1.0f;
        CurrentFepTimeRange(&start, &end);
        if (end < start + kShortestRange) start = end = -1.0f;
        SetCurrentFepTimeRange(start, end, true);
    }
    if (action == kDragTemporalEffect) EndTemporalEffectDrag(false);
    if (action == kDragJoin) {
        AnnounceDocumentChange({DocumentChange::NotesReshaped});
        ChordTrackDirty = true;
    }
    if (action == kDragNoteStart || action == kDragNoteEnd) CommitStretch();
    if (action == kDragMoveNotes && PitchMoveEngaged != 0) CommitPitch();
    if (action == kDragMoveNotes || action == kDragNoteEnd) FepStoreDurationAndTempo();
    if (action == kDragMoveNotes || action == kDragNoteStart || action == kDragNoteEnd) SortLargeSelection();
    if (action == kDragMoveNotes || action == kDragNoteStart || action == kDragNoteEnd || action == kDragDrawPitch) {
        AnnounceDocumentChange({DocumentChange::NotesReshaped});
        ChordTrackDirty = true;
    }
}

}  // namespace

void EndDragAction() {
    const uint32_t action = DragAction;
    if (DragCancelled) {
        if (RangeDrag(action)) {
            SetCurrentFepTimeRange(std::min(DragPressRange[0], DragPressRange[1]),
                                   std::max(DragPressRange[0], DragPressRange[1]), true);
        }
    } else {
        Commit(action);
    }
    if (action == kDragBarLine) EndBarLineDrag(DragCancelled);
    ClearTransientCursor();
    DragAction = 0;
    DragUndoStored = 0;
    ForgetDragSteps();
    DLCurrentTrackRecomputeExtent();
}
