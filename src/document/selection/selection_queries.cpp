// Whether a note counts as selected (see selection_queries.h).
#include "document/selection/selection_queries.h"

#include "document/notes/note_data.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"

namespace {

// A note starting this little before the selected range still lies in it.
constexpr float kRangeStartTolerance = 0.0001f;

// The second bound keeps the read inside the first kMaxTracks marks. NoteSelectedOrInRange uses
// the answer to decide whether marks restrict the range at all.
bool AnyTrackMarked() {
    for (uint32_t t = 0; t < DLNumTracks && t < kMaxTracks; ++t) {
        if (DLTrackMarks[t] != 0) return true;
    }
    return false;
}

}  // namespace

// Each mode has its own path. By index, a note of another track is refused before the lookup,
// since the same index there names a different note. By time range, the index list is not
// consulted and searchPosition is left untouched.
bool NoteSelectedOrInRange(int32_t track, int32_t note, int32_t part, uint32_t* searchPosition) {
    if (note < 0 || part < 0) return false;
    const int32_t resolved = DLResolveTrack(track);
    if (!SelectionByTimeRange) {
        if (resolved < 0 || resolved != DLCurrentTrack) return false;
        return NoteSetContains(NoteSelectionSet, static_cast<uint32_t>(note), -1, searchPosition, 0);
    }
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || selection->start == selection->end) return false;
    if (resolved < 0) return false;
    // With tracks 1 and 3 marked, a note on track 2 is refused; with no track marked, the range
    // reaches across all of them.
    if (AnyTrackMarked() && DLTrackMarks[resolved] == 0) return false;
    const DLNoteList& list = DLTracks[resolved].noteLists[0];
    if (static_cast<uint32_t>(note) >= list.count) return false;
    const float start = list.notes[note].placementStart;
    // Only the start of the note decides. For a range of 2.0 to 4.0, a note at 1.99995 is in and
    // one at 4.0 is out, as is one that starts at 1.5 and lasts into the range.
    return start >= selection->start - kRangeStartTolerance && start < selection->end;
}

bool NoteIsSelectedInTrack(int32_t track, int32_t note, uint32_t* searchPosition) {
    if (note < 0) return false;
    return NoteSelectedOrInRange(track, note, 0, searchPosition);
}

bool NotePartIsSelected(int32_t track, const DLNotePart* part, uint32_t* searchPosition) {
    if (part == nullptr) return false;
    // Both indexes begin at -1, so if the lookup leaves them unset, the negative-index test in
    // NoteSelectedOrInRange gives false.
    int32_t noteIndex = -1;
    int32_t partIndex = -1;
    NotePartLocate(track, part, &noteIndex, &partIndex);
    return NoteSelectedOrInRange(track, noteIndex, partIndex, searchPosition);
}

bool NotePartIsSelectedCurrent(int32_t note, int32_t part, uint32_t* searchPosition) {
    return NoteSelectedOrInRange(-1, note, part, searchPosition);
}

bool NoteIsSelected(int32_t note, uint32_t* searchPosition) {
    return NoteSelectedOrInRange(-1, note, 0, searchPosition);
}

bool TrackMostlyBodyFlag0800(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return false;
    const DLNoteList& list = record->noteLists[0];
    uint32_t flagged = 0;
    uint32_t others = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote* note = &list.notes[i];
        // Hidden notes and notes on locked layers enter neither count, so they cannot tip the
        // result.
        if (!DLNoteIsVisible(note, track, false, false) || NoteIsOnLockedLayer(note, track, 0)) continue;
        // Only the body of the first part is looked at, and the part count is tested before that
        // body is read.
        const DLNoteData* body = note->partCount > 0 ? note->part.body : nullptr;
        if (body != nullptr && (body->flags & kNoteDataNoJoin) != 0) {
            ++flagged;
        } else {
            ++others;
        }
    }
    // The comparison is strict: 3 flagged against 3 others gives false, and so does a track where
    // no note was counted.
    return flagged > others;
}
