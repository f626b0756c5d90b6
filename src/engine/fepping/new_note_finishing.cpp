// Finishing new notes (see new_note_finishing.h). Fepping worker or main thread; edit lock, then the
// note image cache mutex.
#include "engine/fepping/new_note_finishing.h"

#include "document/analysis/analysis_onsets.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "engine/fepping/new_note_passes.h"
#include "document/notes/note_data.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

uint32_t NoteBodySequenceCounter = 1;

namespace {

// New from the analysis or input and not left out of finishing.
bool IsUnsettled(const DLNoteData* body) {
    // Both bits are tested at once: flags 0x20 pass, while 0x820 keeps its no-join bit under the
    // mask and fails the comparison.
    return body != nullptr && (body->flags & (kNoteDataNewFromAnalysis | kNoteDataNoJoin)) == kNoteDataNewFromAnalysis;
}

void SettleNewNotes(uint32_t from, int32_t track) {
    DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t i = from; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        if (!IsUnsettled(note.part.body)) continue;
        NoteRefreshPartSummary(&note, 0, track);
        note.part.body->flags = static_cast<int16_t>(note.part.body->flags & ~kNoteDataNewFromAnalysis);
    }
    // Numbers go to every body from this index on, including those the loop above skipped as
    // already settled or marked no-join.
    for (uint32_t i = from; i < list.count; ++i) {
        DLNoteData* body = list.notes[i].part.body;
        if (body != nullptr) body->sequenceNumber = NoteBodySequenceCounter++;
    }
}

}  // namespace

bool DLFinaliseNewNotes(uint32_t from, int32_t track, const DLRunSettings& run) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return false;
    EditLockGuard edit;
    {
        // Several passes take both locks again on this thread, so both must stay re-entrant.
        NoteImageCacheLock images;
        DLTrackRecomputeExtent(t);
        NewNotesSplitAtVocalNoteEnds(t);
        if (!AnalysisOnsetList.empty()) {
            NewNotesSplitAtOnsets(t);
            NewNotesStartAtOnsets(t);
            // Unlike the other branch, this one runs no re-attack search and no final sort, since
            // the onsets already supply the attacks.
            NewNotesSplitAtPitchSteps(from, t, run);
        } else {
            NewNotesSplitAtPitchChanges(from, t, run);
        }
        // Trimming can move note ends earlier, and the tail search compares those ends with later
        // starts, so it must come first.
        NewNotesTrimSilence(from, t);
        NewNotesDeleteReleaseTails(from, t);
        NewNotesStartUnheardAtOnsets(from, t);
        NewNotesCopyPitchToFormant(from, t);
        // Must stay last: the passes above pick their notes by the new bit cleared here.
        SettleNewNotes(from, t);
    }
    AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropAtNextPass});
    return true;
}
