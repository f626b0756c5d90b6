// Note orders and the exchange sort of the transcription engine (see note_orders.h). Reads and moves
// list 0 of the current track; the caller holds the document's edit protection.
#include "notation/transcription/note_orders.h"

#include <utility>

#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/transcription_internal.h"

using transcription::CurrentNote;

namespace {

bool NotationStartKey(const DLNote& note, double* out) {
    *out = note.sortedStart;
    return true;
}

bool NotationTickKey(const DLNote& note, double* out) {
    if (note.NotationTick == kNoNotationTick) return false;
    *out = note.NotationTick;
    return true;
}

// The next visible note after i, or count when there is none.
uint32_t NextVisible(const DLNoteList& list, uint32_t i) {
    for (uint32_t j = i + 1; j < list.count; ++j) {
        if (DLNoteIsVisible(&list.notes[j], -1, false, false)) return j;
    }
    return list.count;
}

// A chord link naming i names j afterwards and one naming j names i.
void SwapLink(DLNote& note, uint32_t i, uint32_t j) {
    if (note.notationLink == static_cast<float>(i)) {
        note.notationLink = static_cast<float>(j);
    } else if (note.notationLink == static_cast<float>(j)) {
        note.notationLink = static_cast<float>(i);
    }
}

// The key of a note the walks read; a note without a key ends no walk.
bool KeyOf(const NoteExchangeSort& sort, const DLNote& note, double* out) { return sort.key(note, out); }

// Exchanges notes i < j (keys ki > kj) with every fix-up of the stored indexes.
void ExchangeNotes(const NoteExchangeSort& sort, DLNoteList& list, uint32_t i, uint32_t j, double ki, double kj,
                   uint32_t* perNote) {
    DLNote* notes = list.notes;
    if (i >= sort.lowestBackward + 1) {
        const double limit = kj - sort.backwardMargin;
        for (uint32_t k = i; k-- > sort.lowestBackward;) {
            if (!DLNoteIsVisible(&notes[k], -1, false, false)) continue;
            SwapLink(notes[k], i, j);
            double key = 0.0;
            if (KeyOf(sort, notes[k], &key) && key < limit) break;
        }
    }
    const double limit = ki + sort.forwardMargin;
    for (uint32_t k = j + 1; k < list.count; ++k) {
        if (!DLNoteIsVisible(&notes[k], -1, false, false)) continue;
        SwapLink(notes[k], i, j);
        double key = 0.0;
        if (KeyOf(sort, notes[k], &key) && key > limit) break;
    }
    // The pair's own links: a head keeps naming itself, a member of the other's chord follows it.
    SwapLink(notes[i], i, j);
    SwapLink(notes[j], i, j);
    std::swap(notes[i], notes[j]);
    if (perNote != nullptr) std::swap(perNote[i], perNote[j]);
    NoteSwapIndexes(-1, i, j);
}

}  // namespace

const NoteExchangeSort kSortByNotationStart = {NotationStartKey, 0.1, 0.1, 0};
const NoteExchangeSort kSortByNotationTick = {NotationTickKey, 0.0, 0.0, 1};

bool NoteStartBefore(uint32_t a, uint32_t b) {
    const DLNote* na = CurrentNote(a);
    const DLNote* nb = CurrentNote(b);
    if (na != nullptr && nb != nullptr) {
        if (na->sortedStart < nb->sortedStart) return true;
        if (nb->sortedStart < na->sortedStart) return false;
    }
    return a < b;
}

bool NoteEndBefore(uint32_t a, uint32_t b) {
    const DLNote* na = CurrentNote(a);
    const DLNote* nb = CurrentNote(b);
    if (na != nullptr && nb != nullptr) {
        if (na->sortedEnd < nb->sortedEnd) return true;
        if (nb->sortedEnd < na->sortedEnd) return false;
    }
    return a < b;
}

void SortNotesByKey(const NoteExchangeSort& sort, uint32_t* perNote) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (uint32_t i = 0; i + 1 < list.count; ++i) {
            double ki = 0.0;
            if (!DLNoteIsVisible(&list.notes[i], -1, false, false) || !KeyOf(sort, list.notes[i], &ki)) continue;
            const uint32_t j = NextVisible(list, i);
            if (j >= list.count) continue;
            double kj = 0.0;
            if (!KeyOf(sort, list.notes[j], &kj) || !(ki > kj)) continue;
            ExchangeNotes(sort, list, i, j, ki, kj, perNote);
            exchanged = true;
        }
    }
}

void SortNotesByNotationStart(uint32_t* perNote) { SortNotesByKey(kSortByNotationStart, perNote); }
