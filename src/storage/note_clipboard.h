// The note clipboard: deep copies of copied notes (each owning its body), copies of the selected note
// groups, the bar lines of the copied range and the values that let a paste follow the tempo where it
// lands, held in memory only and replaced by each copy. The copy and insert routines also work on any
// caller-owned note buffer. Relies on document/ (notes, groups, sets, bar lines, time insertion and
// stretching), storage/undo_* and storage/note_clipboard_hooks.h for the renderer and the editor.
// Main thread; the paste takes the edit lock itself.
#pragma once

#include <cstdint>

#include "document/tracks/track_table.h"

struct DLNote;
struct NoteGroupCopy;
struct NoteSet;

// Kind of what the clipboard holds: 0 nothing, 1 a time range without selected notes, 2 selected notes
// or bar lines, 3 a selected temporal effect (pasted by the temporal-effect editor). Set by the Copy
// command's caller from the kind of edit range; callers that paste time set it to 1 for one call and
// put it back.
extern uint32_t NoteClipboardKind;
constexpr uint32_t kClipboardNothing = 0;
constexpr uint32_t kClipboardTimeRange = 1;
constexpr uint32_t kClipboardNotes = 2;
constexpr uint32_t kClipboardTemporalEffect = 3;

// The clipboard's contents besides its kind. Times are seconds relative to the copied range's start.
struct NoteClipboardState {
    DLNote* notes;              // the default note buffer: malloc-family array, each note owning its body
    uint32_t count;             // notes in it
    NoteGroupCopy* groups;      // copies of the groups that were selected (malloc-family), or null
    uint32_t groupCount;
    uint8_t wholeRange;         // 1: copied from a time range while no layer of the track was selected
    float length;               // seconds of the copied range
    float barLength;            // mean bar length over the copied notes' span; 0 unknown
    float barLines[kMaxBarLines];  // bar lines inside the range, relative to its start, ascending
    uint32_t barLineCount;
    uint32_t sourceFepId;       // the Fep or FepCut copied from; 0 none
};
extern NoteClipboardState NoteClipboard;

// The Fep id the clipboard was filled from (0 when nothing was copied), so that Fep stays loaded.
uint32_t ClipboardSourceFepId();

// Frees every note of the clipboard and its group copies and clears its values (the kind too). Used
// when the documents are reset.
void NoteClipboardClear();

// Fills a note buffer (buffer and count null: the clipboard's) from the notes of noteSet (null: the
// selection) of the current track: the visible notes (hidden mark ignored), without percussion when
// skipPercussion, whose placement overlaps [start, start + length] by more than 0.0001 s at both ends.
// Each copy gets its own body (the renderer's clipboard copy), is cropped to the set's time and
// frequency range, keeps an outer time that sticks out by less than one frame plus 1 ms, and is moved
// so that times count from start. sourceIndexes, when given (room for the set's count), receives the
// track index of each copied note. The buffer's previous notes are freed first; when the buffer is the
// clipboard's, its group copies are replaced by the selected groups of the current track. Returns 1.
uint32_t CopyNotesToBuffer(DLNote** buffer, uint32_t* count, uint32_t skipPercussion, uint32_t* sourceIndexes,
                           const NoteSet* noteSet, float start, float length);

// The Copy command on the current track for [start, start + length] seconds. Length 0 without
// selected notes copies from the line of the bar holding start to the end of the track; start 0 takes
// length as an end time from the track's start. Kind 1 copies every note overlapping the range and sets
// the whole-range flag when no layer is selected; other kinds copy the selection. Returns 1 when
// copied; 0 when refused (selected notes with length 0, no current track, a negative range, or the
// notes of the range could not be collected: "There was a problem adding notes to the clipboard (2).").
uint32_t CopyNotesCommand(float start, float length);

// Frees the body of buffer note `index` and closes the gap (*count drops by one). Nothing for an index
// out of range.
void NoteBufferRemoveNote(uint32_t index, DLNote* buffer, uint32_t* count);

// Flags of PasteNotesFromBuffer and PasteOneNote.
constexpr uint32_t kPasteUnselected = 1;  // the pasted notes are not selected

// Inserts the notes of a buffer (null: the clipboard's) into the current track at offset seconds, times
// scaled by scale, each with a fresh body (new id), its groups made anew through the group map and its
// layer added to the track. clearSelection empties the selection first. Caller holds the edit lock.
// Returns 1, or 0 with the notes unchanged when the note list cannot grow.
uint32_t PasteNotesFromBuffer(uint32_t flags, const DLNote* buffer, uint32_t count, uint32_t clearSelection,
                              float offset, float scale);

// Puts one buffer note into slot index (-1: the end) of the current track's list 0; slotReady tells that
// the slot exists already, otherwise it is opened. sourceTrack: where the note's layer and groups come
// from; the group map (may be null) places it in the copied groups. Caller holds the edit lock.
// Returns 1, or 0 when the slot or the body cannot be made (the list then as it was, or with an empty
// slot when slotReady).
uint32_t PasteOneNote(const DLNote* note, uint32_t flags, int32_t sourceTrack, int32_t index, uint32_t slotReady,
                      const struct NoteGroupMapEntry* groupMap, uint32_t groupMapCount, float offset, float scale);

// The Paste command at time start (seconds) on the current track. matchTempo stretches the material by
// the ratio of the bar length there to the copied bar length; quiet shows no status text, leaves the
// pasted notes unselected and makes no group; length: the span the paste replaces (0.0) or, positive,
// the bar whose tempo is matched; insertLength: above 0, that much time (whole frames) is opened at start
// instead of pasting notes. A time range copied without a selected layer opens its length at start and
// brings its bar lines (at most 3,072, kept strictly increasing). Returns 1 when pasted (or taken by the
// temporal-effect editor), 0 when refused (nothing copied, a negative range, a temporal effect, a full
// note list).
uint32_t PasteNotesCommand(uint32_t matchTempo, uint32_t quiet, float start, float length, float insertLength);

// Inserts l seconds of time at t into the current track through the paste command (quiet, kind 1 for
// the call; the clipboard kind is put back afterwards). Returns 1 without changing anything when l is
// at most half a frame, else the paste command's result (0 when it refuses).
uint32_t DLExtendTrack(float t, float l);

// Copies the current edit range and pastes it at time on pointerTrack (made current) in one undoable
// step. Returns the paste's result; 0 when the range is missing or not longer than half a frame.
uint32_t PasteAtPointer(int32_t pointerTrack, float time);
