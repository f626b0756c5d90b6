// Copying and moving blocks of notes in time and between tracks (note sets, time ranges, bar ranges and
// single notes), and adding notes per time range or bar. A copy never shares its body, its script attributes
// or, for single notes, its group with the note it came from; it loses the undo mark and the
// phase-rebuild-off flag, and the destination gains the note's layer when it lacks it. A same-track move
// with shift-time trades places with the material it passes; copies with shift-time open room and bring the
// block's bar lines along. Relies on document/timing/time_shifting.h, document/timing/bar_ranges.h, document/notes/note_set.h,
// document/notes/note_set_collect.h, document/notes/note_splitting.h, document/notes/note_group_tree.h,
// document/notes/note_deletion.h, document/selection/range_stretch.h, document/tracks/track_extent.h,
// document/script_index_notices.h and document/selection/range_edit_hooks.h. Main thread; the callers hold the edit
// lock (each operation that changes notes asserts it) and this code takes no lock of its own.
#pragma once

#include <cstdint>

struct NoteSet;

// The layer id that keeps a copied body's own layer (NoteSetCopyToTrack).
constexpr uint16_t kKeepLayerId = 65535;
// The note index that answers a failed single-note copy.
constexpr uint32_t kNoNoteIndex = 0xFFFFFFFF;

// Copies (copy) or moves the set's notes so that the block starts at t (at least 0) in the destination
// track (negative: the set's own). A copy onto a time inside its own block lands at its end (second
// half) or start (first half); a move to its own start does nothing. A same-track move with shiftTime
// trades places with the material between the old and new place, bar lines following both; copies and
// moves to another track with shiftTime open the block's length at t and bring the block's inner bar
// lines along (up to 3072). splitCopy cuts the copies at the block's edges. A move to another track
// deletes the source notes (with shiftTime also the block's bar lines and time) and the new set takes
// the old set's id. Returns the id of the set holding the notes at their new place, or kNoteSetNoId
// (0xFFFFFFFF) when the set, its track or the destination does not exist or memory fails.
uint32_t NoteSetCopyMove(NoteSet* set, int32_t destination, bool shiftTime, bool copy, bool splitCopy, float t);

// NoteSetCopyMove on the linked set with the id.
uint32_t NoteSetCopyTo(uint32_t setId, int32_t destination, bool shiftTime, bool copy, bool splitCopy, float t);

// Copies or moves the visible notes of the time range to t with shift-time and split-copy; after a move
// the range follows the moved notes. Returns NoteSetCopyTo's result; 0 when the range or its track does
// not exist.
uint32_t TimeRangeCopyTo(uint32_t setId, int32_t destination, bool copy, float t);

// Copies or moves bars first..last of the track (-1 = current) to bar `target` of the destination
// (negative: the same track), making the target bars when missing (of the first bar's length). 1 done,
// 0 refused.
uint32_t BarRangeCopyTo(int32_t track, uint32_t first, uint32_t last, uint32_t target, int32_t destination,
                        bool copy);

// Copies (copy) or moves note noteIndex of the track (-1 = current) to start at t in the destination
// (negative: the same track). Returns the index of the note at its new place, or kNoNoteIndex.
uint32_t NoteCopyTo(int32_t track, uint32_t noteIndex, int32_t destination, bool copy, float t);

// Copies the set's notes to the destination track so that the block starts at t: each copy joins the
// copy of its group, takes layerId's layer unless kKeepLayerId, and its layer is added to the
// destination (unmuteExisting passed on; selected when the destination has selected layers). split
// cuts the copies at the block's edges; newEnd >= 0 fits the copies to end there (a stretch without
// moving bars). Returns the id of a new set holding the copies, or kNoteSetNoId.
uint32_t NoteSetCopyToTrack(uint32_t setId, int32_t destination, bool unmuteExisting, uint16_t layerId, bool split,
                            float t, float newEnd);

// Copies the notes of the group set into the time range, fitted to it. NoteSetCopyToTrack's result;
// kNoteSetNoId when the range or its track does not exist.
uint32_t TimeRangeAddGroup(uint32_t groupSetId, uint32_t rangeSetId);

// Copies the notes of the group set into bars first..last of the track (-1 = current), fitted to them.
uint32_t BarRangeAddGroup(uint32_t groupSetId, int32_t track, uint32_t first, uint32_t last);

// Appends to the destination track a copy of note noteIndex of the source track starting at t (its
// length kept). Returns the copy's index, or kNoNoteIndex when the note or room is missing.
uint32_t NoteAddToTrack(int32_t sourceTrack, uint32_t noteIndex, int32_t destination, float t);

// NoteAddToTrack at the start of the time range; kNoNoteIndex when the range does not exist.
uint32_t TimeRangeAddNote(int32_t sourceTrack, uint32_t noteIndex, uint32_t rangeSetId);

// NoteAddToTrack at the start of bar `bar` of the track (made when missing).
uint32_t BarAddNote(int32_t sourceTrack, uint32_t noteIndex, int32_t track, uint32_t bar);

// One copy of the note at the start of each bar first..last of the destination (bars made when
// missing), gathered in a new set whose range runs from the first copy's start to the last one's end.
// Returns the set's id (empty when no room could be made), or kNoteSetNoId when the bars cannot be
// measured or the set cannot be made.
uint32_t BarRangeAddNote(int32_t sourceTrack, uint32_t noteIndex, int32_t destination, uint32_t first,
                         uint32_t last);
