// The view state of an undo step (see undo_view_slot.h). Main thread under the edit lock.
#include "storage/undo_view_slot.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/timing/playback_mode.h"
#include "storage/captured_audio_length.h"
#include "document/selection/bar_selection.h"
#include "document/feps/fep_view_state.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "document/selection/edit_mode.h"
#include "editor/edit_modes.h"
#include "editor/editor_state_routines.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "storage/fep_list.h"
#include "storage/stored_view_state.h"
#include "storage/undo_store.h"

namespace {

// The owner's stored selected range.
void OwnerRange(const UndoOwner& owner, float** start, float** end) {
    // The pointers lead straight into the live record, so a write through them changes the entry
    // or cut itself. Both stay null when the record is gone, and callers must test them before
    // use.
    FepListEntry* entry = FepListEntryAt(owner.entry);
    *start = nullptr;
    *end = nullptr;
    if (entry == nullptr) return;
    // A cut of -1 names the Fep itself; 0 or more indexes the entry's cuts.
    if (owner.cut < 0) {
        *start = &entry->selStart;
        *end = &entry->selEnd;
        return;
    }
    // The index may be older than the cut array, so it is checked again: cut 2 with a cutCount of
    // 2 leaves both results null.
    if (entry->cuts == nullptr || owner.cut >= entry->cutCount) return;
    *start = &entry->cuts[owner.cut].selStart;
    *end = &entry->cuts[owner.cut].selEnd;
}

// The slot's selection must be null or a malloc block, because ring slots are reused and the
// previous step's array is freed here. A zero-filled slot meets this.
void TakeSelection(FepUndoSlot* slot) {
    std::free(slot->selection);
    slot->selection = nullptr;
    slot->selectionCount = 0;
    // The -1 range stays only when there is no selection set at all.
    slot->selectionStart = -1.0f;
    slot->selectionEnd = -1.0f;
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    slot->selectionStart = selection->start;
    slot->selectionEnd = selection->end;
    // The time range has been copied by now, so a range selected without notes is still kept in
    // the step.
    if (selection->count == 0) return;
    slot->selection = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * selection->count));
    // The count is set only after the copy, so a failed allocation leaves a null array with count
    // 0 and never a count without indexes.
    if (slot->selection == nullptr) return;
    std::memcpy(slot->selection, selection->indexes, sizeof(uint32_t) * selection->count);
    slot->selectionCount = selection->count;
}

// Gives back the note indexes only; the selection's time range is set by UndoApplySlot after this
// call.
void GiveSelection(const FepUndoSlot* slot) {
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    // Emptied first, so that a failed growth leaves no notes selected instead of the notes of the
    // state being undone.
    selection->count = 0;
    // With room for 1000 indexes and 1500 stored, the set is asked to grow to 2524, which leaves
    // spare room for later additions.
    if (selection->capacity < slot->selectionCount &&
        NoteSetGrow(selection, slot->selectionCount + kNoteSetGrowth) == 0) {
        return;
    }
    if (slot->selectionCount > 0 && slot->selection != nullptr) {
        std::memcpy(selection->indexes, slot->selection, sizeof(uint32_t) * slot->selectionCount);
        selection->count = slot->selectionCount;
    }
    SelectionChanged = true;
}

}  // namespace

// For a track that is not current, the view fields keep whatever an earlier step left in the slot.
// That is harmless because wasCurrentTrack is 0 and UndoApplySlot then reads none of them. An old
// selection array also stays, still owned by the slot, until the slot is refilled for a current
// track or the history is cleared.
void UndoFillSlot(FepUndoSlot* slot, int32_t track, const UndoOwner& owner) {
    if (slot == nullptr) return;
    DLTrack* record = DLTrackRecord(track);
    // The null test also covers the later read of record->frameCount, which happens only when this
    // flag is 1.
    slot->wasCurrentTrack = record != nullptr && track == DLCurrentTrack ? 1 : 0;
    if (slot->wasCurrentTrack != 0) {
        TakeSelection(slot);
        // The slot's bar array has a fixed size, so bars beyond kUndoSlotMaxBars are dropped, and
        // the stored count is the limited one.
        const uint32_t bars = std::min<uint32_t>(ViewSelectedBarCount, kUndoSlotMaxBars);
        std::memcpy(slot->selectedBars, ViewSelectedBars, sizeof(uint32_t) * bars);
        slot->selectedBarCount = bars;
        std::memcpy(slot->timeSelectionFlags, TimeSelectionFlags, sizeof(slot->timeSelectionFlags));
        // The step must come before the scroll values are read, or the slot would hold the
        // position from before it.
        SmoothScrollStep(true);
        slot->viewScrollX = ViewScrollX;
        slot->viewScrollY = ViewScrollY;
        slot->rowScroll = ViewRowScroll;
        slot->viewZoomX = ViewZoomX;
        slot->frameCount = static_cast<int32_t>(record->frameCount);
        slot->audioByteLength = CapturedAudioByteLength;
        // UndoApplySlot uses this index to find the track that gets the frame count back.
        slot->currentTrack = track;
        slot->playbackMode = PlaybackModeSetting;
        slot->editMode = EditMode;
        slot->scaleMode = ScaleModeSetting;
        slot->projectViewValue = ProjectViewState.value;
    }
    // From here on the values belong to the track and its owner rather than to the view, so they
    // are taken for every step; a missing record gives 0.
    slot->selectionSetId = record == nullptr ? 0 : record->selectionSetId;
    slot->rangeSetId = record == nullptr ? 0 : record->rangeSetId;
    float* start = nullptr;
    float* end = nullptr;
    OwnerRange(owner, &start, &end);
    // -1 stands for no range when the owner's record cannot be found.
    slot->storedRangeStart = start == nullptr ? -1.0f : *start;
    slot->storedRangeEnd = end == nullptr ? -1.0f : *end;
}

// Without a track record nothing is restored, not even the owner's range. With keepView, a slot of
// a current track gives back only the set ids and the stored range at the end.
void UndoApplySlot(const FepUndoSlot* slot, int32_t track, const UndoOwner& owner, bool keepView, bool wasPlaying) {
    DLTrack* record = DLTrackRecord(track);
    if (slot == nullptr || record == nullptr) return;
    if (slot->wasCurrentTrack == 0) {
        NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
        // The clear above is told to keep the range, so the range is reset here by hand.
        if (NoteSelectionSet != nullptr) {
            NoteSelectionSet->start = -1.0f;
            NoteSelectionSet->end = -1.0f;
        }
        ViewSelectedBarCount = 0;
        std::memset(TimeSelectionFlags, 0, sizeof(TimeSelectionFlags));
    } else if (!keepView) {
        // During playback the zoom and scrolls stay as they are, while the selection and modes
        // below are still restored.
        if (!wasPlaying) {
            ViewZoomX = slot->viewZoomX;
            FepSetViewScale(-1, -1, slot->viewZoomX);
            SmoothScrollStep(true);
            // The document may have a smaller extent now than when the step was stored, so each
            // scroll is cut to the present maximum: a stored 5000 with a maximum of 4200 becomes
            // 4200, while 300 stays 300.
            ViewScrollX = std::min(slot->viewScrollX, static_cast<float>(ViewScrollMaxX));
            ViewScrollY = std::min(slot->viewScrollY, ViewScrollYMax());
            ViewRowScroll = std::min(slot->rowScroll, ViewRowScrollMax());
        }
        GiveSelection(slot);
        // Limited this time by the size of the view's own array, the destination of the copy.
        const uint32_t bars = std::min<uint32_t>(slot->selectedBarCount, kMaxSelectedBars);
        std::memcpy(ViewSelectedBars, slot->selectedBars, sizeof(uint32_t) * bars);
        ViewSelectedBarCount = bars;
        // Set after GiveSelection and independent of its result, so the time range returns even
        // when the indexes could not.
        if (NoteSelectionSet != nullptr) {
            NoteSelectionSet->start = slot->selectionStart;
            NoteSelectionSet->end = slot->selectionEnd;
        }
        // The third flag belongs to a gesture in progress, which a restore never resumes.
        TimeSelectionFlags[0] = slot->timeSelectionFlags[0];
        TimeSelectionFlags[1] = slot->timeSelectionFlags[1];
        TimeSelectionFlags[3] = slot->timeSelectionFlags[3];
        // The track is looked up by the index saved in the slot, and the frame count is skipped
        // when that index no longer names a track.
        DLTrack* slotTrack = DLTrackRecord(slot->currentTrack);
        if (slotTrack != nullptr) slotTrack->frameCount = static_cast<uint32_t>(slot->frameCount);
        CapturedAudioByteLength = slot->audioByteLength;
        PlaybackModeSetting = slot->playbackMode;
        ScaleModeSetting = slot->scaleMode;
        ProjectViewState.value = slot->projectViewValue;
    }
    record->selectionSetId = slot->selectionSetId;
    record->rangeSetId = slot->rangeSetId;
    float* start = nullptr;
    float* end = nullptr;
    OwnerRange(owner, &start, &end);
    // An owner that cannot be found leaves the pointers null, and its range is then simply not
    // written.
    if (start != nullptr) *start = slot->storedRangeStart;
    if (end != nullptr) *end = slot->storedRangeEnd;
}
