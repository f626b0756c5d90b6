// References to stored note values (see note_slice_ref.h): made from the entries that the document's
// per-bar collection finds, with tied flags by the item's place in the note's list. Reads the current
// track's note records in place; main thread.
#include "notation/score/note_slice_ref.h"

#include <cassert>

#include "document/notes/note_record.h"
#include "notation/score/bar_score_helpers.h"
#include "notation/score/score_notes.h"

NoteSliceRef NoteSliceRef::ForNoteItem(uint32_t noteIndex, uint32_t itemIndex) {
    DLNote* note = ScoreNoteAt(noteIndex);
    assert(note != nullptr && note->notationA != nullptr && itemIndex < kNotationEntriesA);
    const uint32_t count = note->notationCountA;
    return NoteSliceRef(NoteTimeRef(&note->sortedStart, 1, itemIndex != 0 ? 1 : 0),
                        NoteTimeRef(&note->sortedEnd, 0, itemIndex + 1 != count ? 1 : 0), &note->notationA[itemIndex],
                        noteIndex, 1);
}

NoteSliceRef NoteSliceRef::ForRestItem(uint32_t noteIndex, uint32_t itemIndex) {
    DLNote* note = ScoreNoteAt(noteIndex);
    assert(note != nullptr && note->notationB != nullptr && itemIndex < kNotationEntriesB);
    return NoteSliceRef(NoteTimeRef(&note->sortedStart, 1, 0), NoteTimeRef(&note->sortedEnd, 0, 0),
                        &note->notationB[itemIndex], noteIndex, 0);
}

std::vector<NoteSliceRef> NoteSliceRefsForBar(uint32_t bar) {
    std::vector<BarNotationRef> found;
    CollectBarNotationEntries(bar, -1, &found);
    std::vector<NoteSliceRef> refs;
    refs.reserve(found.size());
    for (const BarNotationRef& ref : found) {
        refs.push_back(ref.list == 0 ? NoteSliceRef::ForNoteItem(ref.noteIndex, ref.entryIndex)
                                     : NoteSliceRef::ForRestItem(ref.noteIndex, ref.entryIndex));
    }
    return refs;
}
