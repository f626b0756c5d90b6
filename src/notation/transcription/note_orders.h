// Note orders of the transcription engine: the two orders of note indexes of the current track (by
// notation start, by notation end, the index breaking ties), the ordered sets built on them, and the
// in-place exchange sort that puts the track's visible notes in notation-start order while keeping
// chord links, a caller's per-note array and every stored note index (NoteSwapIndexes) right.
// Reads and moves notes of the current track; the caller holds the document's edit protection.
#pragma once

#include <cstdint>
#include <set>

struct DLNote;

// Whether note a of the current track starts (notation start) before note b; when neither start is
// below the other, whether a < b. Missing notes compare by index only.
bool NoteStartBefore(uint32_t a, uint32_t b);
// The same with notation ends.
bool NoteEndBefore(uint32_t a, uint32_t b);

struct NoteStartOrder {
    bool operator()(uint32_t a, uint32_t b) const { return NoteStartBefore(a, b); }
};
struct NoteEndOrder {
    bool operator()(uint32_t a, uint32_t b) const { return NoteEndBefore(a, b); }
};

// Note indexes in notation-start order: the notes after an item, where the next note of a voice is
// looked up. The notes must not move or change their starts while they are in the set.
using NotesByStart = std::set<uint32_t, NoteStartOrder>;
// Note indexes in notation-end order: the notes before an item, where the previous note of a voice is
// looked up.
using NotesByEnd = std::set<uint32_t, NoteEndOrder>;

// One member of the exchange-sort family: the key it sorts by and the reach of its chord-link walks.
struct NoteExchangeSort {
    // The note's key; false when the note has none: such a note is neither exchanged nor ends a walk.
    bool (*key)(const DLNote& note, double* out);
    double backwardMargin;     // the backward walk stops after a note whose key is below key(right) - this
    double forwardMargin;      // the forward walk stops after a note whose key is above key(left) + this
    uint32_t lowestBackward;   // the lowest note the backward walk reaches (0 or 1)
};

// The member that sorts by notation start, with walks reaching 0.1 s either way.
extern const NoteExchangeSort kSortByNotationStart;
// The member that sorts by notation tick: notes without a tick stay where they are; the walks stop at
// the first note beyond the pair's ticks and the backward walk reaches down to note 1.
extern const NoteExchangeSort kSortByNotationTick;

// Exchange sort of neighbouring visible notes of the current track by the member's key, repeated until
// a pass makes no exchange. Equal keys never exchange; invisible notes keep their places. For each
// exchange of notes i and j the chord links that name i or j in the notes nearby (the walks), in i and
// j themselves, swap; the two records swap whole; perNote[i] and perNote[j] swap (perNote, when not
// null, holds one u32 per note of list 0); NoteSwapIndexes(current track, i, j) follows.
// Nothing without a current track.
void SortNotesByKey(const NoteExchangeSort& sort, uint32_t* perNote);

// SortNotesByKey with kSortByNotationStart.
void SortNotesByNotationStart(uint32_t* perNote);
