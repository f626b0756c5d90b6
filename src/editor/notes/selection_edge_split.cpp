// Cutting a note set at two time edges with one undo step (see selection_edge_split.h). The cuts
// append their later parts, so the indexes the set already holds keep naming their notes.
#include "editor/notes/selection_edge_split.h"

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_access.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_splitting.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/note_view_refresh.h"
#include "storage/undo_change_set.h"

namespace {

// Edges closer than this are one edge: only the start is cut.
constexpr float kEdgeGap = 0.001f;

DLNoteList& ListOf(int32_t track) { return DLTracks[track].noteLists[0]; }

// The note's slack around a cut: its frame step less 1 ms.
float CutMargin(const DLNote* note, int32_t track) { return DLNoteTimeStep(note, track) - 0.001f; }

bool StraddlesTime(const DLNote* note, int32_t track, float t) {
    const float margin = CutMargin(note, track);
    return note->placementStart < t - margin && t + margin < note->placementEnd;
}

// Adds each note of the set that a cut at t would split to the change set; returns their number.
uint32_t CollectCut(NoteSet* set, int32_t track, float t, UndoChangeSet* changes) {
    uint32_t counted = 0;
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t x = set->indexes[k];
        if (x >= ListOf(track).count || !StraddlesTime(&ListOf(track).notes[x], track, t)) continue;
        UndoChangeSetAdd(changes, track, x, kUndoFepOfTrack, -1);
        ++counted;
    }
    return counted;
}

// Cuts every note of the set that straddles t; the later parts join the set.
void CutAt(NoteSet* set, int32_t track, float t) {
    const uint32_t present = set->count;
    for (uint32_t k = 0; k < present; ++k) {
        const uint32_t x = set->indexes[k];
        if (x >= ListOf(track).count || !StraddlesTime(&ListOf(track).notes[x], track, t)) continue;
        if (DLSplitNote(2, static_cast<int32_t>(x), kSplitNoLock, track, kSplitAppend, kSplitSnap, kSplitRoundNearest,
                        t) == 0) {
            continue;
        }
        NoteSetAddNote(set, static_cast<uint32_t>(track), ListOf(track).count - 1, false, nullptr);
    }
}

// Takes out of the set every note that lies wholly outside [start, end].
void DropOutside(NoteSet* set, int32_t track, float start, float end) {
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t x = set->indexes[k];
        if (x >= ListOf(track).count) continue;
        const DLNote* note = &ListOf(track).notes[x];
        const float margin = CutMargin(note, track);
        if (note->placementEnd <= start + margin || note->placementStart >= end - margin) {
            set->indexes[k] = kNoteSetCompactMark;
        }
    }
    NoteSetCompact(set);
}

}  // namespace

uint32_t SplitNotesAtSelectionEdges(NoteSet* set, bool dropOutside, float start, float end) {
    if (set == nullptr) set = NoteSelectionSet;
    if (set == nullptr) return 0;
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || track >= static_cast<int32_t>(DLNumTracks) || set->count == 0) return 0;
    const bool twoEdges = start + kEdgeGap < end;

    EditLock();
    UndoChangeSet changes{};
    UndoChangeSetInit(&changes, track, kUndoChangeSetTrackSize);
    uint32_t cuts = CollectCut(set, track, start, &changes);
    if (twoEdges) cuts += CollectCut(set, track, end, &changes);
    if (cuts > 0) DLStoreUndoStep(&changes, 0, track, 0, 0);
    UndoChangeSetFree(&changes);

    // Adding the parts widens the set's range; the range the caller gave the set stays.
    const float rangeStart = set->start;
    const float rangeEnd = set->end;
    if (cuts > 0) {
        CutAt(set, track, start);
        if (twoEdges) CutAt(set, track, end);
        NoteSetSortIndexes(set);
    }
    if (dropOutside) DropOutside(set, track, start, end);
    if (set->count > 0) {
        set->start = rangeStart;
        set->end = rangeEnd;
    }

    AnnounceDocumentChange({DocumentChange::NotesReshaped});
    NoteImageCacheClear(-1, true);
    ChordTrackDirty = true;
    EditUnlock();
    return 1;
}

uint32_t NotesCutAtTime(float t, NoteSet* set, uint32_t /*flags*/) {
    uint32_t count = 0;
    if (DLSplitNotesAtTime(-1, set, 0, &count, nullptr, t) == 0 || count == 0) return 0;
    UndoChangeSet changes{};
    UndoChangeSetInit(&changes, -1, count);
    DLSplitNotesAtTime(-1, set, 0, nullptr, &changes, t);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    UndoChangeSetFree(&changes);
    EditLock();
    DLSplitNotesAtTime(-1, set, 0, nullptr, nullptr, t);
    EditUnlock();
    DLSortNotes(0, -1, 0, 0, 0, true);
    return count;
}
