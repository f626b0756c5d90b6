// Transposing the notes of a set (see note_set_transpose.h). Main thread.
#include "document/notes/note_set_transpose.h"

#include <algorithm>
#include <cassert>

#include "document/selection/edit_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"

namespace {

// The set, cut at its range, with its valid track; null when either is missing.
NoteSet* PreparedSet(uint32_t setId, int32_t* track) {
    NoteSet* set = NoteSetFind(setId);
    // A negative track fails the range test below and so becomes null, which is why the track is
    // handed out only after that test passes.
    const int32_t t = DLTargetTrack(set);
    if (t < 0 || static_cast<uint32_t>(t) >= DLNumTracks) return nullptr;
    // The split may drop entries, move them to an inner part or insert notes, so it has to finish
    // before a caller reads the set's count and indexes. The parts outside the range stay on the
    // track as notes of their own, and the tolerance comes from each note's frame step alone, not
    // from the zoom.
    NoteSetSplitAtRange(set, true, true, false, 0, nullptr, true);
    *track = t;
    return set;
}

}  // namespace

uint32_t NoteSetTranspose(uint32_t setId, float semitones) {
    assert(MutexHeldByThisThread(&EditMutex));
    int32_t track = -1;
    const NoteSet* set = PreparedSet(setId, &track);
    if (set == nullptr) return 0;
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        // An entry past the end of the list is skipped and stays in the set.
        if (index >= DLTracks[track].noteLists[0].count) continue;
        RangeEditLogNote(track, index);
        RangeEditTransposeNote(track, index, semitones);
    }
    return 1;
}

uint32_t NoteSetAssignPitch(uint32_t setId, float pitch) {
    assert(MutexHeldByThisThread(&EditMutex));
    int32_t track = -1;
    const NoteSet* set = PreparedSet(setId, &track);
    if (set == nullptr) return 0;
    pitch = std::clamp(pitch, FullPitchRange[0], FullPitchRange[1]);
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        const DLNoteList& list = DLTracks[track].noteLists[0];
        if (index >= list.count) continue;
        RangeEditLogNote(track, index);
        // The shift differs per note: for a pitch of 60, a note at 57.5 is moved by +2.5 and one
        // at 62 by -2.
        RangeEditTransposeNote(track, index, pitch - list.notes[index].part.pitch);
    }
    return 1;
}
