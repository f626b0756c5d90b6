// Selecting notes by time and the selection queries (see select_all_notes.h). Main thread.
#include "editor/notes/select_all_notes.h"

#include <algorithm>

#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_waveform_editor.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "sounds/sounds_panel.h"

namespace {

// Selects notes of the current track by time and answers questions about the resulting selection.
// Both selecting functions work on the shared NoteSelectionSet: they copy its time range first,
// add notes one by one through NoteSelect, and write the range back afterwards, so the range
// outlives the change of notes. The queries only read that set, the track's first note list and
// the hover state. A range whose end is negative means that there is no time selection.
constexpr float kHighestBand = 20000.0f;
constexpr float kRangeTolerance = 0.0001f;

// A time selection of the selection with end at or above 0 that holds t.
bool InTimeSelection(float t) {
    const NoteSet* s = NoteSelectionSet;
    // Both ends belong to the range, so a pointer exactly on the start or the end is inside it.
    return s != nullptr && s->end >= 0.0f && t >= s->start && t <= s->end;
}

bool OutsideTimeSelection(bool hovered, float start, float end) {
    const NoteSet* s = NoteSelectionSet;
    // True is also the answer when the question does not apply: nothing hovered, notes already
    // selected, or the pointer outside the range.
    if (!hovered || s == nullptr || s->count > 0 || !InTimeSelection(PointerTime)) return true;
    // Touching is not overlapping: with a range of 2 to 4 s, a note from 4 to 5 s is outside, one
    // from 3.9 to 5 s is not.
    return end <= s->start || start >= s->end;
}

}  // namespace

void SelectAllNotes(bool keepBand, float start, float end) {
    NoteSet* selection = NoteSelectionSet;
    if (DLCurrentTrack < 0 || selection == nullptr) return;
    const bool percussionOnly = EditMode == kEditModeUnpitched;
    // The collected notes arrive as a temporary note set known by its id; it has to stay until the
    // loop has read its indexes and is removed at the end.
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(DLCurrentTrack), false, false, 0, percussionOnly,
                                                  false, false, false, nullptr, 0, start, end);
    const NoteSet* found = NoteSetFind(id);
    if (found == nullptr) return;
    const float rangeStart = selection->start;
    const float rangeEnd = selection->end;
    for (uint32_t i = 0; i < found->count; ++i) {
        NoteSelect(found->indexes[i], nullptr, nullptr, true, false, false, kSelectOptionsPlain);
    }
    // One sort after the loop puts the whole selection in order; the range is written back only
    // after it.
    NoteSelectionSort(0, false);
    selection->start = rangeStart;
    selection->end = rangeEnd;
    if (percussionOnly && !keepBand) {
        selection->lowerFrequency = FullFreqRange[0];
        // A track range reaching 22050 Hz gives 20000, one reaching 16000 Hz stays at 16000.
        selection->upperFrequency = std::min(FullFreqRange[1], kHighestBand);
    }
    NoteSetRemove(id);
}

void SelectNotesInTimeSelection(bool overlapping) {
    NoteSet* s = NoteSelectionSet;
    const DLTrack* track = DLTrackRecord(-1);
    if (s == nullptr) return;
    const float start = s->start;
    const float end = s->end;
    NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    s->start = start;
    s->end = end;
    // With no time range the call ends up as a plain clear, yet the sort and the panel update
    // below still run.
    if (track != nullptr && end >= 0.0f) {
        const DLNoteList& list = track->noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            const DLNote& note = list.notes[i];
            if (!DLNoteIsVisible(&note, -1, false, false)) continue;
            // For a range of 1 to 2 s, a note from 0.99995 to 2.00005 s still counts as inside.
            // With overlapping, a note that ends exactly at 1 s is taken as well, because 1 is
            // above 0.9999.
            const bool takes = overlapping ? note.placementEnd > start - kRangeTolerance &&
                                                 note.placementStart < end + kRangeTolerance
                                           : note.placementStart >= start - kRangeTolerance &&
                                                 note.placementEnd <= end + kRangeTolerance;
            if (takes) NoteSelect(i, nullptr, nullptr, true, false, false, kSelectOptionsPlain);
        }
        s->start = start;
        s->end = end;
    }
    if (RubberBandActive == 0) NoteSelectionSort(0, false);
    DLInvalidateSoundsPanel();
    if (EditMode == kEditModeWaveform && s->count == 1 && track != nullptr &&
        s->indexes[0] < track->noteLists[0].count) {
        ShowNoteWaveform(&track->noteLists[0].notes[s->indexes[0]], false);
    }
}

void SelectionIndexRange(int32_t* lowest, int32_t* highest) {
    const NoteSet* s = NoteSelectionSet;
    int32_t low = -1;
    int32_t high = -1;
    if (s != nullptr && s->count > 0) {
        // Scans every index, so the result does not depend on the selection being sorted.
        const auto [lo, hi] = std::minmax_element(s->indexes, s->indexes + s->count);
        low = static_cast<int32_t>(*lo);
        high = static_cast<int32_t>(*hi);
    }
    if (lowest != nullptr) *lowest = low;
    if (highest != nullptr) *highest = high;
}

void SelectedNotePitchRange(int32_t note, uint8_t* low, uint8_t* high) {
    const DLTrack* track = DLTrackRecord(-1);
    // Low above high marks an empty range, which no real pitch can produce because both ends are
    // then equal.
    uint8_t lo = 255;
    uint8_t hi = 0;
    if (track != nullptr && note >= 0 && static_cast<uint32_t>(note) < track->noteLists[0].count &&
        NoteIsSelected(note, nullptr)) {
        // A pitch of 59.6 becomes 60.1 and is cut to 60. The clamp comes before the cast, since
        // converting a float outside the range of uint8_t is undefined.
        const float pitch = std::clamp(track->noteLists[0].notes[note].part.pitch + 0.5f, 0.0f, 255.0f);
        lo = hi = static_cast<uint8_t>(pitch);
    }
    if (low != nullptr) *low = lo;
    if (high != nullptr) *high = hi;
}

bool HoverNoteOutsideTimeSelection() {
    const DLTrack* track = DLTrackRecord(-1);
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    if (track == nullptr || HoverNote < 0 || static_cast<uint32_t>(HoverNote) >= track->noteLists[0].count) {
        return true;
    }
    const DLNote& note = track->noteLists[0].notes[HoverNote];
    return OutsideTimeSelection(true, note.placementStart, note.placementEnd);
}

bool HoverGroupOutsideTimeSelection() {
    DLTrack* track = DLTrackRecord(-1);
    // Group id 0 stands for no hovered group; an id that the track does not resolve is treated the
    // same way.
    const NoteGroupNode* node = track != nullptr && HoverGroup != 0 ? NoteGroupFind(track, HoverGroup) : nullptr;
    if (node == nullptr) return true;
    return OutsideTimeSelection(true, node->placementStart, node->placementEnd);
}
