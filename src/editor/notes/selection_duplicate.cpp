// Duplicating the selection in place (see selection_duplicate.h). Main thread, edit lock held.
#include "editor/notes/selection_duplicate.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/selection/range_copy.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_cache.h"

namespace {

// Copies the selected notes within the time range and moves the selection, and where possible the
// current note, onto the copies. The selection is first duplicated into a temporary block set,
// from which NoteSetCopyTo makes the copies and a second set naming them. Both temporary sets are
// removed by id before the notes are sorted and the image cache is cleared.
constexpr float kSameTime = 0.001f;

// The copy of the current note among the copies: its clipped start and end within 0.001 s and its pitch
// to the nearest semitone.
int32_t CopyOfCurrent(const DLTrack& track, const NoteSet& copies, float start, float end) {
    const DLNoteList& list = track.noteLists[0];
    if (CurrentNoteIndex < 0 || static_cast<uint32_t>(CurrentNoteIndex) >= list.count) return -1;
    const DLNote& current = list.notes[CurrentNoteIndex];
    // The copy is expected to be cut to the range: a current note from 1 to 3 s in a range of 2 to
    // 4 s is looked for as 2 to 3 s.
    const float from = std::max(start, current.placementStart);
    const float to = std::min(end, current.placementEnd);
    for (uint32_t i = 0; i < copies.count; ++i) {
        if (copies.indexes[i] >= list.count) continue;
        const DLNote& copy = list.notes[copies.indexes[i]];
        // Pitches are compared after rounding, so 60.2 and 60.4 match as 60. The first copy that
        // fits wins.
        if (std::fabs(copy.placementStart - from) <= kSameTime && std::fabs(copy.placementEnd - to) <= kSameTime &&
            std::lround(copy.part.pitch) == std::lround(current.part.pitch)) {
            return static_cast<int32_t>(copies.indexes[i]);
        }
    }
    return -1;
}

}  // namespace

void DuplicateSelectionInTimeRange() {
    NoteSet* s = NoteSelectionSet;
    DLTrack* track = DLTrackRecord(-1);
    // The range must be longer than the matching tolerance of 0.001 s.
    if (s == nullptr || track == nullptr || s->end < 0.0f || !(s->end > s->start + kSameTime) || s->count == 0) return;
    const float start = s->start;
    const float end = s->end;
    NoteSet* block = NoteSetAppendNew(kNoteSetFollowsCurrent, s->count, false);
    if (block == nullptr) return;
    std::copy(s->indexes, s->indexes + s->count, block->indexes);
    block->count = s->count;
    block->start = start;
    block->end = end;
    const uint32_t blockId = block->id;
    const uint32_t copiesId = NoteSetCopyTo(blockId, -1, false, true, true, start);
    NoteSet* copies = copiesId != kNoteSetNoId ? NoteSetFind(copiesId) : nullptr;
    // If the block itself came back, it is left to the single removal below instead of being
    // removed twice.
    if (copies != nullptr && copies != block) {
        if (const int32_t current = CopyOfCurrent(*track, *copies, start, end); current >= 0) CurrentNoteIndex = current;
        // Grows only when the copies do not fit; if that fails, the selection keeps its old
        // indexes and range.
        if (s->capacity >= copies->count || NoteSetGrow(s, copies->count + kNoteSetGrowth) != 0) {
            std::copy(copies->indexes, copies->indexes + copies->count, s->indexes);
            s->count = copies->count;
            s->start = copies->start;
            s->end = copies->end;
        }
        NoteSetRemove(copiesId);
    }
    NoteSetRemove(blockId);
    // Only the null test is made here, since the set behind the pointer has been removed by now.
    // Without copies there is nothing new to sort.
    if (copies == nullptr) return;
    DLSortNotes(0, -1, 0, 0, 0, true);
    NoteImageCacheClear(-1, false);
}
