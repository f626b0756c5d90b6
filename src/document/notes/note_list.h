// Note lists of a track: making room for new notes, dropping the last slot, setting the count from a
// file, freeing a note's bodies and script reference, and freeing a track's lists. Lists grow by 8192
// spare slots (4096 when set from a file) and shrink one step of 8192 at a time. Relies on
// document/tracks/track_table.h, document/notes/note_data.h, document/selection/edit_lock.h and scripting/script_references.h.
// Main thread or a worker holding the edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteList;
struct DLTrack;

// Spare slots a list gains when it grows, and when its count is set from a file.
constexpr uint32_t kNoteListGrowth = 8192;
constexpr uint32_t kNoteListFileSpare = 4096;

// Makes room for n zeroed notes after the list's count; the count is not changed (the caller fills the
// records and adds n itself). An empty list gets n + 8192 slots; a list too small for count + n grows
// to capacity + n + 8192. Returns 1, or 0 when the track index is not below DLNumTracks, list is above
// 1, count + n would exceed 5,000,000 or memory fails; on 0 the list keeps its notes, count and
// capacity. Caller holds the edit lock when notes may be in use.
uint32_t DLAddNotes(uint32_t track, uint32_t list, uint32_t n);

// Drops the last note slot (the caller has already moved the later notes down): count - 1; at count 0
// the array is freed; a list with capacity >= 12288 and capacity - 12288 >= the new count shrinks by
// 8192. Returns 1; 0 with "DLRemoveNote() - Track does not exist" or "DLRemoveNote() - Note does not
// exist" shown. When the shrink cannot be made the larger array is kept and 1 is still returned (the
// note is gone either way). Caller holds the edit lock when notes may be in use (the drum-layer pass
// on a track just read, before other threads see it, calls it without).
uint32_t DLRemoveNote(uint32_t track, uint32_t list);

// Argument of NoteListIsValid for a list whose order is not checked.
constexpr uint32_t kNoteListOrderUnchecked = 0xFFFFFFFF;

// The invariants of a track's note lists, for asserts around the operations that change them (and for
// tests): the track is below DLNumTracks; each list's array is null exactly when its capacity is 0,
// its count is within its capacity and 5,000,000; list 0 is in placement-start order from note
// sortedFrom on (kNoteListOrderUnchecked: not checked); and, for the current track, CurrentNoteIndex
// and SecondNoteIndex are -1 or name a note of list 0. True when every one holds. Reads only; O(1),
// or O(notes) when the order is checked. Main thread, or with the edit lock held.
bool NoteListIsValid(uint32_t track, uint32_t sortedFrom);

// Makes the list hold n notes with capacity n + 4096 (slots past the old count are not cleared);
// n equal to the count changes nothing; n = 0 frees the array. Returns 1; 0 with "DLSetNumNotes() -
// Track does not exist" for a bad track, or 0 for a list above 1, n above 5,000,000 or when memory
// fails, the list then keeping its old array, count and capacity. Used when a project file is read.
uint32_t DLSetNumNotes(uint32_t track, uint32_t list, uint32_t n);

// Frees the bodies of a note: all parts for index -1, else part index (nothing past the part count).
// Each body is destroyed and deleted and its pointer nulled; the part count is not changed. Caller
// holds the edit lock.
void DLFreeNoteData(DLNote* note, int32_t index);

// Drops the reference that the script side holds through note `index` of list `list` and nulls it,
// holding the interpreter lock while an interpreter runs. Main thread.
void DLReleaseNoteScriptObject(DLNoteList* lists, uint32_t list, uint32_t index);

// Frees a track's note lists under the edit lock: its note groups first; then for each list in use
// with an array: keepArrays = 0 drops the script references (main task only), frees every note's bodies
// and notation lists and the array (count and capacity 0); keepArrays != 0 drops the script
// references (main task only) and sets the count to 0, keeping the array and bodies. Then frees the
// background image. Null is allowed.
void DLFreeNoteLists(DLTrack* record, uint32_t keepArrays);
