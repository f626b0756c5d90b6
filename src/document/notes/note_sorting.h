// Keeping a track's note list in time order: the sort of list 0 by placement start with the
// narrowing of the out-of-order span, the permutation quicksorts it uses, and the sort of a free
// note array. Every reorder goes through NoteIndexesRemap (document/notes/note_index_upkeep.h) so stored
// indexes keep naming their notes. DLSortNotes takes the edit lock itself; the other operations
// only read or reorder what they are given. Main thread.
#pragma once

#include <cstdint>

struct DLNote;

// Sorts list 0 of the track (-1 = current) from index `first` on by placement start and then sets
// every note's sorted start and end to its placement start and end. Only the span that holds notes out
// of order (NoteSortRange) is reordered: by a bubble sort that keeps equal starts in their order, or,
// from 1024 notes with allowQuicksort, by NoteIndexSortByStart. Records move once, by the permutation,
// and NoteIndexesRemap brings every stored index along; the track's selection is then sorted
// ascending. Nothing for an invalid track, a track without notes or while a layer receives live input;
// a failed allocation leaves the order as it was (the sorted times are still refreshed).
// Raises EditsInProgress and holds the edit lock while it works. The reserved arguments are ignored.
// Returns 0.
int32_t DLSortNotes(uint32_t reserved1, int32_t track, uint32_t reserved2, uint32_t first, uint32_t reserved3,
                    bool allowQuicksort);

// DLSortNotes without its refusal while a layer receives live input: the live-input tick puts the
// notes a live recording added in order while it runs.
int32_t DLSortNotesDuringLiveInput(int32_t track, uint32_t first, bool allowQuicksort);

// Narrows [*first, *end) of list 0 of the track (-1 = current) to the span that holds every note out
// of order by placement start. Returns true when that span holds more than one note; otherwise false
// (both set to 0 when nothing is out of order or the span was shorter than two notes).
bool NoteSortRange(uint32_t* first, uint32_t* end, int32_t track);

// Sorts perm[0 .. count) by the placement start of notes[perm[k]] (an iterative quicksort whose
// stacks are as deep as the span is long; the first element of each span is its pivot). The order of
// equal starts is whatever the partition leaves. Returns 1, or 0 when the work stack would overflow
// (perm is then a partly sorted permutation) or memory fails.
int32_t NoteIndexSortByStart(const DLNote* notes, uint32_t* perm, uint32_t count);

// The same on perm[first .. first + count).
int32_t NoteIndexSortRangeByStart(const DLNote* notes, uint32_t* perm, uint32_t first, uint32_t count);

// Sorts count whole note records in place by placement start with the same quicksort (notes that start
// together in a fixed order: the earlier end, the lower frequency, the louder first), then, for a
// track >= 0 whose list 0 is exactly this array (same records, same count), remaps that track's stored
// indexes by where each record came from (NoteIndexesRemap over the whole list); any other array is
// only sorted, since its positions are not the track's note indexes. Returns 1, or 0 when the work
// stack would overflow or memory fails (nothing is reordered when memory fails).
int32_t DLSortNoteArray(DLNote* notes, uint32_t count, int32_t track);
