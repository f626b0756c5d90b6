// The selection's editing operations (see selection.h).
#include "document/selection/selection.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "document/document_changes.h"
#include "document/selection/edit_mode.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/notes/note_group_selection.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/saved_selection.h"
#include "document/selection/selection_queries.h"
#include "document/selection/selection_view_state.h"
#include "document/tracks/track_table.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"

// Changes which notes of the current track are selected and keeps the time range that goes with
// them. NoteSelect and NoteDeselect edit the index list in NoteSelectionSet, NoteSelectionClear
// empties it, and the select-all calls clear first and then fill the list or set only the range.
// NoteSelectionSort puts the indexes in ascending order and tells the sounds panel and waveform
// editor to refresh, which is why it is called even for an empty list. The select-all calls also
// copy the result into the track's own set and raise SelectionCoversAll last, because clearing
// lowers it.
bool SelectionChanged = false;
bool SelectionCoversAll = false;
bool SelectionByTimeRange = false;
int32_t CurrentNoteIndex = -1;
int32_t SecondNoteIndex = -1;

namespace {

// From this many entries a check-first sort uses the quicksort; below it a bubble sort, which needs a
// single pass over an almost ordered selection.
constexpr uint32_t kQuicksortFrom = 1024;

// The notes of the current track, or null when there is no current track.
DLNoteList* CurrentNotes() {
    DLTrack* record = DLTrackRecord(-1);
    return record == nullptr ? nullptr : &record->noteLists[0];
}

// Has the note waveform editor show the one selected note, or none, when that editor is the tool.
void RefreshWaveformEditor() {
    if (EditMode != kEditModeWaveform) return;
    const DLNoteList* list = CurrentNotes();
    int32_t shown = kWaveformShowsNoNote;
    // Anything but exactly one selected note shows none, and so does an index that no longer lies
    // within the note list.
    if (list != nullptr && NoteSelectionSet != nullptr && NoteSelectionSet->count == 1 &&
        NoteSelectionSet->indexes[0] < list->count) {
        shown = static_cast<int32_t>(NoteSelectionSet->indexes[0]);
    }
    AnnounceDocumentChange({DocumentChange::WaveformNoteShown, DLCurrentTrack, -1, shown});
}

bool IsAscending(const NoteSet* set) {
    return std::is_sorted(set->indexes, set->indexes + set->count);
}

void BubbleSort(NoteSet* set) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (uint32_t i = 1; i < set->count; ++i) {
            if (set->indexes[i - 1] > set->indexes[i]) {
                std::swap(set->indexes[i - 1], set->indexes[i]);
                swapped = true;
            }
        }
    }
}

// Copies the selection into the current track's selection set when that is another set than the head
// (while a script runs with a saved selection of its own).
void CopyIntoTrackSelectionSet() {
    // While a script reads a saved set of its own, a change made only to NoteSelectionSet would
    // not reach it. Outside a script both pointers are the same set and nothing is copied.
    NoteSet* trackSet = NoteSelectionOfTrack(-1);
    if (trackSet != nullptr && trackSet != NoteSelectionSet) {
        NoteSetAssign(&trackSet, NoteSelectionSet, false, false);
    }
}

}  // namespace

uint32_t NoteSelect(uint32_t note, float* startAccumulator, float* endAccumulator, bool withGroup,
                    bool sortAfter, bool trustCaller, uint32_t options) {
    DLNoteList* list = CurrentNotes();
    NoteSet* selection = NoteSelectionSet;
    if (list == nullptr || selection == nullptr || note >= list->count) return 0;
    if (selection->count >= selection->capacity) {
        // The sum is formed in 64 bits so that a count near the 32-bit limit is refused instead of
        // wrapping to a small capacity.
        const uint64_t grown = static_cast<uint64_t>(selection->count) + kNoteSetGrowth;
        if (grown > std::numeric_limits<uint32_t>::max()) return 0;
        if (!NoteSetGrow(selection, static_cast<uint32_t>(grown))) return 0;
    }
    DLNote& record = list->notes[note];
    if ((options & kSelectSkipVisibility) == 0) {
        if (!DLNoteIsVisible(&record, DLCurrentTrack, true, false)) return 0;
        if (NoteIsOnLockedLayer(&record, DLCurrentTrack, 0)) return 0;
    }
    // Only a caller that adds a single note and vouches that it isn't selected yet gets past
    // without a duplicate test; adding a group is tested regardless.
    if (!trustCaller || withGroup) {
        // The mark test reads the note's flag instead of asking NoteIsSelected, so the flags must
        // agree with the selection beforehand; NoteSelectionMarkAll brings them into line.
        if ((options & kSelectMarkTestMask) != 0) {
            if ((record.flags & kNoteSelectedMark) != 0) return 0;
        } else if (NoteIsSelected(static_cast<int32_t>(note), nullptr)) {
            return 0;
        }
    }
    // An emptied selection can keep a collapsed range such as 2.0 .. 2.0. Without this reset,
    // adding a note at 5.0 .. 6.0 would give 2.0 .. 6.0 instead of the note's own extent.
    if (selection->count == 0) {
        selection->start = -1.0f;
        selection->end = -1.0f;
    }

    float localStart = -1.0f;
    float localEnd = -1.0f;
    // A caller that passes accumulators collects the extent over several calls and has to store it
    // in the selection itself; the merge further down then doesn't run. A negative end means that
    // nothing has been collected yet.
    const bool callerAccumulates = startAccumulator != nullptr || endAccumulator != nullptr;
    float* accStart = startAccumulator != nullptr ? startAccumulator : &localStart;
    float* accEnd = endAccumulator != nullptr ? endAccumulator : &localEnd;

    bool checkFirst = withGroup;
    if (!withGroup) {
        selection->indexes[selection->count++] = note;
        if (*accEnd < 0.0f || record.placementStart < *accStart) *accStart = record.placementStart;
        *accEnd = std::max(*accEnd, record.placementEnd);
        record.flags |= kNoteSelectedMark;
    } else {
        const uint32_t markTest = options & kSelectMarkTestMask;
        const uint32_t lockByte = (options & kSelectGroupSecondMask) >> 8;
        const uint32_t outermostByte = (options & kSelectGroupThirdMask) >> 16;
        // The group's members are added by this call, which is also given the accumulators. When
        // it reports 0, the sort below runs without its check for an order that is already
        // ascending.
        if (!NoteGroupMembers(note, accStart, accEnd, -1, selection, markTest, lockByte, outermostByte)) {
            checkFirst = false;
        }
    }

    // Widens the stored range to take in the new notes: 2.0 .. 3.0 with a note at 1.5 .. 2.5
    // becomes 1.5 .. 3.0. A negative stored end means no range, so the new extent replaces it
    // whole.
    if (!callerAccumulates && *accEnd >= 0.0f) {
        if (selection->end < 0.0f) {
            selection->start = *accStart;
            selection->end = *accEnd;
        } else {
            selection->start = std::min(selection->start, *accStart);
            selection->end = std::max(selection->end, *accEnd);
        }
    }
    selection->lowerFrequency = 0.0f;
    selection->upperFrequency = 0.0f;
    if (sortAfter) NoteSelectionSort(0, checkFirst);
    SelectionChanged = true;
    return 1;
}

uint32_t NoteDeselect(uint32_t note, bool interactive, bool outermost) {
    const DLNoteList* list = CurrentNotes();
    NoteSet* selection = NoteSelectionSet;
    if (list == nullptr || selection == nullptr || note >= list->count) return 0;
    if (interactive) {
        GroupHighlightRefreshStub();
        LayerGroupHighlightRefreshStub();
    }
    uint32_t result = 0;
    for (uint32_t i = 0; i < selection->count; ++i) {
        if (selection->indexes[i] != note) continue;
        // Closing the gap keeps the rest in order, so no sort is needed: taking 5 out of 2, 5, 7,
        // 9 moves two entries and leaves 2, 7, 9.
        std::memmove(selection->indexes + i, selection->indexes + i + 1,
                     (selection->count - i - 1) * sizeof(uint32_t));
        --selection->count;
        RefreshWaveformEditor();
        // The range isn't narrowed while other notes remain; only removing the last one collapses
        // it onto its start.
        if (selection->count == 0) selection->end = selection->start;
        result = 1;
        break;
    }
    if (interactive) {
        AnnounceDocumentChange({DocumentChange::SoundsPanelRebuild});
        // Holding Option limits the change to the note itself and leaves its groups alone. This
        // part runs even when the note wasn't in the selection and the result is 0.
        if (IsKeyDown(kVirtualKeyOption, false) == 0) NoteGroupDeselectForNote(note, -1, outermost);
    }
    SelectionChanged = true;
    return result;
}

uint32_t NoteToggleSelect(uint32_t note) {
    if (!NoteIsSelected(static_cast<int32_t>(note), nullptr)) {
        return NoteSelect(note, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                          kSelectOptionsPlain);
    }
    return NoteDeselect(note, true, false);
}

void NoteSelectionClear(bool collapseRange, bool refresh, bool endEffectEdit) {
    if (DLTrackRecord(-1) == nullptr || NoteSelectionSet == nullptr) return;
    NoteSet* selection = NoteSelectionSet;
    SelectionCoversAll = false;
    HarmonicTransferEnd(false);
    if (endEffectEdit) AnnounceDocumentChange({DocumentChange::TemporalEffectEditEnd});
    PaletteSelectionTargetFlag = false;
    selection->count = 0;
    NoteGroupsDeselectAll(-1);
    if (collapseRange) {
        // The start survives, so 4.0 .. 9.0 becomes 4.0 .. 4.0. Without collapseRange the range
        // stays in place with no notes listed.
        if (selection->end > selection->start) selection->end = selection->start;
        ViewRangeSelectionFlag = false;
    }
    if (refresh) {
        if (EditMode == kEditModeWaveform) {
            AnnounceDocumentChange({DocumentChange::WaveformNoteShown, DLCurrentTrack, -1, kWaveformShowsNoNote});
        }
        GroupHighlightRefreshStub();
        LayerGroupHighlightRefreshStub();
        AnnounceDocumentChange({DocumentChange::SoundsPanelRebuild});
    }
    SelectionChanged = true;
}

void NoteSelectAll(bool filter, bool percussion) {
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
    const DLNoteList* list = CurrentNotes();
    if (list == nullptr) return;
    const bool filtered = filter || percussion;
    for (uint32_t i = 0; i < list->count; ++i) {
        // With both arguments false every note is offered; filter alone leaves out percussion, and
        // percussion set takes percussion only, whatever filter says.
        if (filtered && DLNoteIsPercussion(&list->notes[i]) != percussion) continue;
        // The duplicate test can be skipped because the selection was just emptied and each index
        // comes up once. NoteSelect still turns away notes that are invisible or on a locked
        // layer.
        NoteSelect(i, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTrustCaller, kSelectOptionsPlain);
    }
    NoteSelectionSort(0, false);
    CopyIntoTrackSelectionSet();
    SelectionCoversAll = true;
}

void NoteSelectWholeRange() {
    if (DLTrackRecord(-1) == nullptr || NoteSelectionSet == nullptr) return;
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
    // Only the range is set and the list stays empty, so code that needs the notes themselves
    // can't rely on the indexes here.
    NoteSelectionSet->start = 0.0f;
    NoteSelectionSet->end = kWholeRangeEnd;
    NoteSelectionSort(0, false);
    CopyIntoTrackSelectionSet();
    SelectionCoversAll = true;
}

void NoteSelectWholeRangeAlias() { NoteSelectWholeRange(); }

void NoteSelectionSort(uint32_t reserved, bool checkFirst) {
    (void)reserved;
    NoteSet* selection = NoteSelectionSet;
    // Nothing is reordered while a rubber band is active, but the announcements at the end still
    // go out.
    const bool reorder = selection != nullptr && !RubberBandActive && selection->count >= 2 &&
                         !(checkFirst && IsAscending(selection));
    if (reorder) {
        // The quicksort needs both checkFirst and a large enough list; if it fails, the bubble
        // sort takes over, so the order is reached either way.
        if (!checkFirst || selection->count < kQuicksortFrom || !NoteSetSortIndexes(selection)) {
            BubbleSort(selection);
        }
    }
    AnnounceDocumentChange({DocumentChange::SoundsPanelRebuild});
    RefreshWaveformEditor();
}

void NoteSelectionMarkAll() {
    DLNoteList* list = CurrentNotes();
    if (list == nullptr) return;
    // All marks are cleared first so that notes no longer selected lose theirs; indexes beyond the
    // note list are then passed over.
    for (uint32_t i = 0; i < list->count; ++i) list->notes[i].flags &= ~kNoteSelectedMark;
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    for (uint32_t i = 0; i < selection->count; ++i) {
        if (selection->indexes[i] < list->count) list->notes[selection->indexes[i]].flags |= kNoteSelectedMark;
    }
}
