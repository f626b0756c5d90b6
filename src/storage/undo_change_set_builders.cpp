// Change-set builders from note sets (see undo_change_set_builders.h). Main thread.
#include "storage/undo_change_set_builders.h"

#include <cmath>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_splitting.h"
#include "document/tracks/track_table.h"
#include "storage/undo_change_set.h"

namespace {

bool IsPercussionNote(const DLNote& note) {
    return note.partCount > 0 && note.part.body != nullptr && NoteDataIsPercussion(note.part.body);
}

NoteSet* SetOrSelection(NoteSet* noteSet) { return noteSet != nullptr ? noteSet : NoteSelectionSet; }

// The note set's track: its target track, else the current one.
int32_t TrackOfSet(const NoteSet* noteSet) {
    const int32_t target = DLTargetTrack(noteSet);
    return target >= 0 ? target : DLResolveTrack(-1);
}

// An edge time t moved onto the note's frame grid from its placement start a with step seconds.
float OnGrid(float t, float a, float step) {
    // Adding 0.5 before truncating rounds to the nearest step for a t at or after a. With a 1.0,
    // step 0.5 and t 2.3, 2.6 + 0.5 truncates to 3, giving 2.5. The step divides, so callers must
    // rule out 0 first.
    return a + step * std::trunc((t - a) / step + 0.5f);
}

}  // namespace

void UndoChangeSetAddSelection(UndoChangeSet* set, bool withOverlaps, NoteSet* noteSet, uint32_t flags) {
    NoteSet* source = SetOrSelection(noteSet);
    const int32_t track = DLResolveTrack(-1);
    if (set == nullptr || source == nullptr || track < 0) return;
    const DLNoteList& list = DLTracks[track].noteLists[0];
    // Fixed before the loop, so notes added by this call are not compared with each other; a note
    // that overlaps two selected notes is added once for each.
    const int32_t checkUpTo = static_cast<int32_t>(set->entries.size());
    for (uint32_t k = 0; k < source->count; ++k) {
        const uint32_t index = source->indexes[k];
        if (index >= list.count) continue;
        const DLNote& note = list.notes[index];
        // With flags bit 0 set, a note that belongs to a group is left out, and its overlaps are
        // not looked for either.
        if ((flags & 1) != 0 && note.groupId != 0) continue;
        UndoChangeSetAdd(set, track, index, kUndoFepOfTrack, checkUpTo);
        if (!withOverlaps || IsPercussionNote(note)) continue;
        for (uint32_t j = 0; j < list.count; ++j) {
            const DLNote& other = list.notes[j];
            // Stopping here relies on the list being ordered by start time: once one note starts
            // at or after this note's end, so do the rest.
            if (other.start >= note.end) break;
            if (j == index || IsPercussionNote(other)) continue;
            // Both comparisons are strict, so notes that merely touch, one ending at 2.0 and the
            // next starting there, do not overlap. Notes of the source set are passed over because
            // the outer loop deals with them, which also keeps out those that flags bit 0
            // excluded.
            if (other.end > note.start && other.start < note.end &&
                !NoteSetContains(source, j, -1, nullptr, 0)) {
                UndoChangeSetAdd(set, track, j, kUndoFepOfTrack, checkUpTo);
            }
        }
    }
}

void UndoChangeSetFromSelection(UndoChangeSet* set, bool withOverlaps, NoteSet* noteSet, uint32_t flags) {
    NoteSet* source = SetOrSelection(noteSet);
    const int32_t track = DLResolveTrack(-1);
    if (set == nullptr) return;
    // Done before the source is checked, so the caller gets an empty set rather than old entries
    // when there is nothing to collect.
    UndoChangeSetInit(set, -1, 0);
    if (source == nullptr || track < 0) return;
    uint32_t temporaryId = kNoteSetNoId;
    // A note set with no notes but a real time range stands for the notes in that range, which are
    // gathered into a temporary set.
    if (source->count == 0 && source->end >= 0.0f && source->end > source->start) {
        temporaryId = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false, false,
                                                false, nullptr, 0, source->start, source->end);
        if (temporaryId == kNoteSetNoId) return;
        source = NoteSetFind(temporaryId);
    }
    UndoChangeSetAddSelection(set, withOverlaps, source, flags);
    // The temporary set is removed only after its notes have been added, since source points to it
    // until then.
    if (temporaryId != kNoteSetNoId) NoteSetRemove(temporaryId);
}

void UndoChangeSetFromNoteSet(UndoChangeSet* set, NoteSet* noteSet) {
    if (set == nullptr) return;
    NoteSet* source = SetOrSelection(noteSet);
    // The set must be emptied and given its track first, because the split call below adds to it.
    UndoChangeSetInit(set, TrackOfSet(source), 0);
    if (source == nullptr || set->track < 0) return;
    NoteSetSplitAtRange(source, true, true, false, 0, set, false);
}

void UndoChangeSetAddRangeEdges(UndoChangeSet* set, bool onFrameGrid, NoteSet* noteSet) {
    NoteSet* source = SetOrSelection(noteSet);
    if (set == nullptr || source == nullptr || source->count == 0 || source->end < 0.0f) return;
    const int32_t track = TrackOfSet(source);
    if (track < 0) return;
    const DLNoteList& list = DLTracks[track].noteLists[0];
    const int32_t checkUpTo = static_cast<int32_t>(set->entries.size());
    for (uint32_t k = 0; k < source->count; ++k) {
        const uint32_t index = source->indexes[k];
        if (index >= list.count) continue;
        const DLNote& note = list.notes[index];
        const float step = DLNoteTimeStep(&note, track);
        // An edge has to lie almost a whole step inside the note to count as a cut; the 0.001 lets
        // an edge exactly one step in still pass despite float rounding.
        const float tol = step - 0.001f;
        const float a = note.placementStart;
        const float b = note.placementEnd;
        float s = source->start;
        float e = source->end;
        if (onFrameGrid && step > 0.0f) {
            s = OnGrid(s, a, step);
            e = OnGrid(e, a, step);
        }
        // With step 0.01 the tolerance is 0.009. For a note from 1.0 to 2.0, a range start of 1.5
        // cuts it, but 1.005 does not, because 1.0 is not below 0.996.
        const bool cutsAtStart = a < s - tol && b > s + tol;
        const bool cutsAtEnd = a < e - tol && b > e + tol;
        // One add covers both edges, so a note cut at its start and its end is saved once.
        if (cutsAtStart || cutsAtEnd) UndoChangeSetAdd(set, track, index, kUndoFepOfTrack, checkUpTo);
    }
}

void UndoChangeSetFromRangeEdges(UndoChangeSet* set, bool onFrameGrid, NoteSet* noteSet) {
    if (set == nullptr) return;
    // The track is chosen the same way as in UndoChangeSetAddRangeEdges, so the set's track
    // matches the notes added to it.
    UndoChangeSetInit(set, TrackOfSet(SetOrSelection(noteSet)), 0);
    if (set->track < 0) return;
    UndoChangeSetAddRangeEdges(set, onFrameGrid, noteSet);
}
