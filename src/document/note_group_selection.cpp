// Selecting notes through their groups (see note_group_selection.h).
#include "document/note_group_selection.h"

#include <cstdint>
#include <limits>

#include "document/note_record.h"
#include "document/note_set.h"
#include "document/track_table.h"
#include "script_api/note_layer_lock.h"

namespace {

// Slots a set gains when a group selection fills it.
constexpr uint32_t kGroupSelectionGrowth = 16;

}  // namespace

uint32_t NoteGroupDeselectRequests = 0;

bool NoteGroupMembers(uint32_t note, float* earliest, float* latest, int32_t track, NoteSet* set,
                      uint32_t alreadySelectedTest, uint32_t skipLockTest, uint32_t outermost) {
    (void)outermost;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || set == nullptr) return false;
    DLNoteList& list = record->noteLists[0];
    if (note >= list.count) return false;
    DLNote& target = list.notes[note];
    // The mark answers in one step but covers selection by any route; the search tells only
    // whether this set already holds the note, at a cost that grows with the set.
    if (alreadySelectedTest != 0) {
        if ((target.flags & kNoteSelectedMark) != 0) return false;
    } else {
        for (uint32_t i = set->count; i-- > 0;) {
            if (set->indexes[i] == note) return false;
        }
    }
    if (skipLockTest == 0 && NoteIsOnLockedLayer(&target, track, 0)) return false;
    if (set->count >= set->capacity) {
        // The sum is formed in 64 bits because a capacity of 4294967288 plus 16 would wrap to 8 in
        // 32 bits. Growth comes before the note is stored or marked, so a failure leaves the note
        // unmarked.
        const uint64_t grown = static_cast<uint64_t>(set->capacity) + kGroupSelectionGrowth;
        if (grown > std::numeric_limits<uint32_t>::max()) return false;
        if (!NoteSetGrow(set, static_cast<uint32_t>(grown))) return false;
    }
    set->indexes[set->count++] = note;
    target.flags |= kNoteSelectedMark;
    // A negative *latest means no range yet, so the first note sets *earliest whatever it held.
    // From -1, -1 a note at 2.0 to 3.0 gives 2.0, 3.0; one at 1.5 to 2.5 then gives 1.5, 3.0. This
    // must run before *latest is updated, or the first note would go unrecognised. Without latest,
    // *earliest simply takes this note's start.
    if (earliest != nullptr && (latest == nullptr || *latest < 0.0f || target.placementStart < *earliest)) {
        *earliest = target.placementStart;
    }
    if (latest != nullptr && target.placementEnd > *latest) *latest = target.placementEnd;
    return true;
}

void NoteGroupDeselectForNote(uint32_t note, int32_t track, bool outermost) {
    (void)note;
    (void)track;
    (void)outermost;
    ++NoteGroupDeselectRequests;
}

void NoteGroupClearSelected(int32_t track) { (void)track; }
