// Note sets: numbered sets of note indexes of one track with a time range and a frequency range, in
// one process-wide chain whose head is the selection (id 0, made first). Owns the chain, the set ids,
// the unlinked selected-range set (id 1), the membership search with its resumable position, and the
// playing preview copy that the playback side reads under SelectionMutex.
// Relies on document/tracks/track_table.h, document/notes/note_visibility.h, document/notes/note_access.h,
// document/notes/note_layer_lock.h, storage/fep_list_lookup.h (the Fep id of a track) and
// document/notes/note_set_track.h (the track a set refers to).
// Main thread, inside the callers' edit brackets; only PlayingNoteSet is shared, under SelectionMutex.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

// One note set. Records and index arrays are malloc-family allocations owned by the chain (linked
// sets), by PlayingNoteSet (the preview copy) or by whoever made an unlinked set.
struct NoteSet {
    uint32_t* indexes;     // note indexes into list 0 of the set's track; capacity slots, count used
    uint32_t count;
    uint32_t capacity;
    float start;           // time range in seconds; -1.0 when unset
    float end;
    float lowerFrequency;  // pitch range in Hz; 0.0 when made, -1.0 after clearing
    float upperFrequency;
    int16_t track;         // track index; -1 follows the current track; -2 while its Fep is unloaded
    uint32_t fepId;        // Fep or FepCut whose track the set refers to; 0 for a set made with track -1
    uint8_t keep;          // 1 for sets that outlive a command (the selection, saved selections)
    uint32_t id;           // unique among the linked sets
    NoteSet* next;         // next set of the chain; null at the end
};

// The id that names no set: NoteSetFind never finds it and collection answers it for failure.
constexpr uint32_t kNoteSetNoId = 0xFFFFFFFF;
// An index entry waiting for NoteSetCompact.
constexpr uint32_t kNoteSetCompactMark = 0x7FFFFFFF;
// Slots a set gains when it fills up, and the capacity of a set made with capacity 0.
constexpr uint32_t kNoteSetGrowth = 1024;
// Values of NoteSet::track besides a track index.
constexpr int16_t kNoteSetFollowsCurrent = -1;
constexpr int16_t kNoteSetFepUnloaded = -2;

// The head of the chain: the selection (id 0). Null until NoteSetsInit.
extern NoteSet* NoteSelectionSet;
// The selected time range (id 1, capacity 1): made right after the head and never linked, so that no
// id lookup finds it. Null until NoteSetsInit.
extern NoteSet* NoteRangeSet;
// The next id to try for a new set; starts at 0.
extern uint32_t NoteSetIdCounter;

// The private copy of the set being played as a preview, null when none. Read and replaced only with
// SelectionMutex held; the copy is unlinked and owned here.
extern NoteSet* PlayingNoteSet;
// Guards PlayingNoteSet (rank kLockRankSelection: after the edit, render-cache and note image locks).
// Made with its rank by the start-up routine (app/global_locks.h).
extern MutexHandle SelectionMutex;

// Makes the selection (track -1, capacity 1024) and the selected-range set (track -1, capacity 1) when
// there is no head yet. Called once at engine start-up; later calls do nothing.
void NoteSetsInit();

// A new unlinked set: capacity slots (1024 for 0), count 0, time range -1/-1, frequency range 0/0, the
// track (16 bits) and its Fep id (0 for track -1), the first id from NoteSetIdCounter that no linked
// set carries (never kNoteSetNoId), keep when asked or for id 0. Null when memory fails.
NoteSet* NoteSetCreate(int16_t track, uint32_t capacity, bool keep);

// NoteSetCreate, then links the set at the end of the chain (making the chain first when there is no
// head yet). Null when memory fails.
NoteSet* NoteSetAppendNew(int16_t track, uint32_t capacity, bool keep);

// The linked set with the id, walking from the head; null for kNoteSetNoId or an id no set carries.
NoteSet* NoteSetFind(uint32_t id);

// Unlinks and frees the set with the id. 1 when removed; 0 for id 0 (the selection is never removed)
// or an id no linked set carries.
uint32_t NoteSetRemove(uint32_t id);

// Frees an unlinked set, its record and its array. Null is allowed.
void NoteSetFree(NoteSet* set);

// A new unlinked set with the same track, Fep id, capacity, indexes and ranges; a new id, keep 0.
// Null for a null set or when memory fails.
NoteSet* NoteSetClone(const NoteSet* set);

// Reallocates the set's array to capacity slots. 1 on success; 0 for a null set, when the current
// capacity is larger than asked, or when memory fails (the set is then unchanged).
uint32_t NoteSetGrow(NoteSet* set, uint32_t capacity);

// Copies source into the set held in *slot. The same set in both: nothing (1). A null source empties
// the held set (count 0, all four range values -1.0); an empty slot stays empty. An empty slot gets a
// new unlinked record (id 0, keep 0) with the source's track and Fep id. The destination's array is
// reallocated to max(1, new count) when smaller, or with exactFit when it differs. Without unionSets
// the source's indexes and all four range values are copied; with it each source index not among the
// destination's earlier entries is appended, and the ranges become the outer bounds of both.
// Returns 1; 0 when the destination cannot hold the result, and the slot and its set are then left
// exactly as they were (nothing is ever written past the capacity).
uint32_t NoteSetAssign(NoteSet** slot, const NoteSet* source, bool exactFit, bool unionSets);

// Adds note `note` of the track to the set: refused (0) when the track is not below DLNumTracks, is not
// the set's target track, the note is not below the note count, not visible, on a locked layer or
// already in the set, or the full set cannot grow by 1024. The set's range takes the note's placement
// span, clipped to clip's range when clip is given (the first note sets it, later ones widen it). With
// sort the indexes are sorted ascending. 1 when added.
uint32_t NoteSetAddNote(NoteSet* set, uint32_t track, uint32_t note, bool sort, const NoteSet* clip);
// NoteSetAddNote on the linked set with the id; 0 when there is none.
uint32_t NoteSetAddNoteById(uint32_t id, uint32_t track, uint32_t note, bool sort, const NoteSet* clip);

// Removes the last entry equal to note (searching from the end): with markOnly it becomes
// kNoteSetCompactMark, else the later entries move down, and a set left empty gets all four range
// values -1.0. 0 when the track is not below DLNumTracks, is not the set's target track, the note is
// not below the note count, or the note is not in the set; 1 otherwise.
uint32_t NoteSetRemoveNote(NoteSet* set, uint32_t track, uint32_t note, bool markOnly);
// NoteSetRemoveNote on the linked set with the id; 0 when there is none.
uint32_t NoteSetRemoveNoteById(uint32_t id, uint32_t track, uint32_t note, bool markOnly);

// Drops the kNoteSetCompactMark entries, keeping order; a set left empty gets all four range values
// -1.0. Null is allowed.
void NoteSetCompact(NoteSet* set);

// Shrinks the array of the linked set with the id to one slot with count 0 (capacity 0 and no array
// when even that fails); the ranges stay. Returns whether the set now has an array.
uint32_t NoteSetClear(uint32_t id);

// A new array (malloc-family, the caller frees it) of the positions 0 .. count - 1 ordered by the
// placement start of their notes, ascending; equal starts keep their order; entries naming no note of
// the target track go last. Null for a null or empty set, a set whose target track is not valid, or
// when memory fails.
uint32_t* NoteSetStartOrder(const NoteSet* set);

// Sorts the set's indexes ascending in place (quicksort on explicit work stacks as deep as the set is
// long, first element as pivot). 1 on success; 0 for a null set, or when the work stacks cannot be made
// or would overflow (the entries are then in some order, all still present).
uint32_t NoteSetSortIndexes(NoteSet* set);

// Frees every linked set after the head whose keep flag is clear; returns whether any went.
bool NoteSetsSweepTemporary();

// The chain's invariants, for asserts around the operations that link and unlink sets (and for tests):
// the chain ends (no set is reached twice); every linked set has a unique id other than kNoteSetNoId,
// a track of -2 or more, a count within its capacity and an index array when it counts entries; the
// selected-range set is not linked. Entries are not held to the track's note count: a set may name
// notes its track does not hold (the readers skip them). True when every one holds. Reads only;
// O(sets x log sets). Main thread.
bool NoteSetChainIsValid();

// Whether the set holds the note index.
// Without a search position: a null set gives false; with trackFilter >= 0 the set must belong to
// that track (its target track, compared in 16 bits); the entries are searched from the last.
// With a search position p (an index into the set's array), which lets a walk over notes in time order
// resume near its previous match; notes are read from trackFilter's track, or the current one:
//  direction < 0: entries p down to 0; a match leaves p at its position - 1 and gives true; an entry
//   naming a later note (larger index, starting more than 0.001 s after the searched note) moves p to
//   its position; a negative p gives false at once.
//  direction >= 0: entries p to the last; a match leaves p at its position + 1 and gives true; an entry
//   naming an earlier note (smaller index, starting more than 0.001 s before it) moves p to its
//   position; p at or past the count gives false.
// A null set gives false in both forms.
bool NoteSetContains(const NoteSet* set, uint32_t note, int32_t trackFilter, uint32_t* searchPosition,
                     int32_t direction);

// Installs copy (an unlinked set, or null) as PlayingNoteSet under SelectionMutex and frees the copy it
// replaces. Main thread.
void PlayingNoteSetReplace(NoteSet* copy);

// True when the set is PlayingNoteSet, or when SelectionMutex cannot be taken within 10 ms (counted as
// in use); false for a null set.
bool NoteSelectionLockedTest(const NoteSet* set);
