// Pre-edit copies of script-edited bodies (see note_edit_copies.h). Main thread.
#include "document/notes/note_edit_copies.h"

#include <new>

#include "document/notes/body_from_summary.h"
#include "document/feps/fep_list_queries.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

// Keeps a singly linked list of body copies taken before an edit, so that phases can be continued
// from the old body once the edit is done. Create appends a copy, Exists looks one up, and Commit
// updates the live note from each matching copy and then drops it. A copy is tied to its note by
// body id, not by pointer, so Create must run before the body is changed.
NoteEditCopy* NoteEditCopies = nullptr;

namespace {

// kEveryFepId matches each node and ignores the note; otherwise a null note selects all copies of
// that fep.
bool Matches(const NoteEditCopy& node, uint32_t fepId, const DLNote* note) {
    if (fepId == kEveryFepId) return true;
    if (node.fepId != fepId) return false;
    if (note == nullptr) return true;
    return note->part.body != nullptr && note->part.body->id == node.copy->id;
}

// The note of list 0 of the track whose body has the id, or null.
DLNote* NoteWithBodyId(int32_t track, uint32_t id) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return nullptr;
    DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list.notes[i].part.body != nullptr && list.notes[i].part.body->id == id) return &list.notes[i];
    }
    return nullptr;
}

void Commit(const NoteEditCopy& node, DLNote* given) {
    const int32_t track = TrackOfLoadedFep(node.fepId);
    if (track < 0 || DLTrackRecord(track) == nullptr) return;
    DLNote* note = given != nullptr ? given : NoteWithBodyId(track, node.copy->id);
    if (note == nullptr || note->part.body == nullptr) return;
    DLNoteData* body = note->part.body;
    // Either flag blocks the phase pass: the note's current one or the one recorded when the copy
    // was made.
    const bool autoPhase = (note->flags & kNoteNoAutoPhase) == 0 && node.noAutoPhase == 0;
    // With a changed frame count the phases are left alone, but frequency and pitch below are
    // still refreshed.
    if (autoPhase && NoteDataFrameCount(body) == NoteDataFrameCount(node.copy)) {
        NoteDataContinuePhases(body, true, node.copy, nullptr, track, -1, -1);
    }
    const float frequency = NoteFormantAtFrame(note, -1, -1, false, track);
    note->part.frequency = frequency;
    note->part.pitch = FreqToPitch(frequency, 440.0f);
}

void DestroyNode(NoteEditCopy* node) {
    DLNoteDataDestroy(node->copy);
    delete node->copy;
    delete node;
}

}  // namespace

void NoteEditCopyCreate(uint32_t fepId, const DLNote* note) {
    if (note == nullptr || note->part.body == nullptr) return;
    const DLNoteData* body = note->part.body;
    NoteEditCopy** tail = &NoteEditCopies;
    for (; *tail != nullptr; tail = &(*tail)->next) {
        // The first copy of a body wins, whatever its fepId, so repeated edits before a commit
        // keep the earliest state.
        if ((*tail)->copy->id == body->id) return;
    }
    DLNoteData* copy = nullptr;
    if (NoteDataCopy(body, &copy, false, false, false, 0, nullptr, false, -1.0f, -1.0f, true) == 0) return;
    const uint8_t noAutoPhase = (note->flags & kNoteNoAutoPhase) != 0 ? 1 : 0;
    auto* node = new (std::nothrow) NoteEditCopy{copy, fepId, noAutoPhase, nullptr};
    if (node == nullptr) {
        DLNoteDataDestroy(copy);
        delete copy;
        return;
    }
    *tail = node;
}

uint32_t NoteEditCopyExists(uint32_t fepId, const DLNote* note) {
    if (note == nullptr || note->part.body == nullptr) return 0;
    for (const NoteEditCopy* node = NoteEditCopies; node != nullptr; node = node->next) {
        if (node->fepId == fepId && node->copy->id == note->part.body->id) return 1;
    }
    return 0;
}

void NoteEditCopyCommit(uint32_t fepId, DLNote* note) {
    NoteEditCopy** link = &NoteEditCopies;
    while (*link != nullptr) {
        NoteEditCopy* node = *link;
        if (!Matches(*node, fepId, note)) {
            link = &node->next;
            continue;
        }
        // Commit may return early, for example when the fep has no track; the node is still
        // unlinked and freed. The link stays put because it already leads to the next node.
        Commit(*node, note);
        *link = node->next;
        DestroyNode(node);
    }
}
