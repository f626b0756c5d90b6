// The selection: the notes of the current track that the user or a script picked, held in the head of
// the note-set chain (NoteSelectionSet, document/notes/note_set.h) with their time extent. Selecting,
// deselecting, toggling, clearing, selecting all or the whole time range, sorting the indexes, the
// selection marks of the notes, and the editor's current and second note.
// Relies on document/notes/note_set.h, document/notes/note_visibility.h, document/notes/note_group_selection.h, the
// editor's and the Sound Palette's refresh hooks and platform/key_state.h (the Option key).
// Main thread only; the selection itself is not locked.
#pragma once

#include <cstdint>

// Set by every operation that changes the selection; the editor reads and clears it.
extern bool SelectionChanged;
// Set by NoteSelectAll and NoteSelectWholeRange, cleared by NoteSelectionClear.
extern bool SelectionCoversAll;
// When set, a note counts as selected when it lies inside the selected time range instead of when
// its index is in the selection (NoteSelectedOrInRange). Set and cleared by the editor.
extern bool SelectionByTimeRange;
// The note of the current track the editor works on, and a second one some editor operations use;
// -1 = none. Kept valid across note insertions, removals and reorders.
extern int32_t CurrentNoteIndex;
extern int32_t SecondNoteIndex;

// Option bits of NoteSelect.
constexpr uint32_t kSelectMarkTestMask = 0xFF;      // non-zero: duplicate test by the selection mark
constexpr uint32_t kSelectSkipVisibility = 0x100;   // skip the visibility and locked-layer tests
constexpr uint32_t kSelectGroupSecondMask = 0xFF00;  // with group: handed on as the lock-test byte
constexpr uint32_t kSelectGroupThirdMask = 0xFF0000;  // with group: handed on as the outermost byte
// The options the toggle and select-all pass.
constexpr uint32_t kSelectOptionsPlain = 0x10000;

// The time range NoteSelectWholeRange selects, in seconds.
constexpr float kWholeRangeEnd = 999999.0f;

// Named values of NoteSelect's flags, for call sites.
constexpr bool kSelectNoteAlone = false;      // withGroup: the note only
constexpr bool kSelectWithGroup = true;       // withGroup: the note's group adds its members
constexpr bool kSelectKeepOrder = false;      // sortAfter: the selection is left in its order
constexpr bool kSelectSortAfter = true;       // sortAfter: the selection is sorted
constexpr bool kSelectTestDuplicate = false;  // trustCaller: a note already selected is refused
constexpr bool kSelectTrustCaller = true;     // trustCaller: the caller knows the note is not selected
constexpr uint32_t kSelectOptionsNone = 0;    // options: duplicates found by search, visibility tested

// Adds note `note` of the current track (or its group, with withGroup) to the selection. The full
// selection first grows by 1024 entries. Unless options has kSelectSkipVisibility the note must be
// visible (hidden flag ignored) and not on a locked layer. Unless trustCaller is set without withGroup,
// a note already selected is refused: by its selection mark when the low option byte is non-zero, else
// by a search. Without group the note is appended and marked, and its placement span widens the
// accumulators (startAccumulator / endAccumulator, or local ones starting at -1.0); with group the
// note's group adds its members. When the caller gave no accumulator the selection's extent takes the
// span. The frequency range becomes 0/0; with sortAfter the selection is sorted. Sets SelectionChanged.
// Returns 1 when added; 0 (selection unchanged but for a growth) for no current track, an index out
// of range, a failed growth, an invisible or locked note or a duplicate.
uint32_t NoteSelect(uint32_t note, float* startAccumulator, float* endAccumulator, bool withGroup,
                    bool sortAfter, bool trustCaller, uint32_t options);

// Removes note `note` from the selection. 1 when it was selected; 0 for no current track or an index
// out of range. A selection left empty gets its end set to its start. interactive also refreshes the
// group highlights and the Sound Palette and, unless the Option key is held, deselects the note's group
// (its outermost group with outermost). Sets SelectionChanged.
uint32_t NoteDeselect(uint32_t note, bool interactive, bool outermost);

// Selects the note (sorted, options kSelectOptionsPlain) when it is not selected, else deselects it
// interactively. Returns the result of the call made.
uint32_t NoteToggleSelect(uint32_t note);

// Named values of NoteSelectionClear's flags, for call sites.
constexpr bool kClearKeepRange = false;       // collapseRange: the extent and range flag stay
constexpr bool kClearCollapseRange = true;    // collapseRange
constexpr bool kClearQuietly = false;         // refresh: the views are not told
constexpr bool kClearRefresh = true;          // refresh
constexpr bool kClearKeepEffectEdit = false;  // endEffectEdit: a temporal effect edit goes on
constexpr bool kClearEndEffectEdit = true;    // endEffectEdit

// Empties the selection: clears SelectionCoversAll, ends a harmonic transfer (and with endEffectEdit
// the temporal effect edit), clears the palette's selection target flag and the groups' selected flags.
// collapseRange moves the extent's end back to its start and clears the view's range-selection flag;
// refresh updates the waveform editor, the group highlights and the Sound Palette. Sets
// SelectionChanged. Nothing without a current track.
void NoteSelectionClear(bool collapseRange, bool refresh, bool endEffectEdit);

// Clears the selection and selects every note of the current track, or, when filter or percussion is
// set, every note whose percussion test equals percussion; visibility and locked layers apply. The
// result is ascending; it is copied into the track's selection set when that is another set, and
// SelectionCoversAll is set.
void NoteSelectAll(bool filter, bool percussion);

// Clears the selection and makes its extent the whole track (0 .. 999999 s) with no notes listed;
// copied into the track's selection set like NoteSelectAll; sets SelectionCoversAll. Nothing without a
// current track.
void NoteSelectWholeRange();
// The same operation under its second name.
void NoteSelectWholeRangeAlias();

// Sorts the selection's indexes ascending (not while RubberBandActive, nor below 2 entries; with
// checkFirst an ordered selection is left as it is and 1024 entries or more are quicksorted), then
// refreshes the Sound Palette and the waveform editor (the one selected note, or none).
// reserved: callers pass 0.
void NoteSelectionSort(uint32_t reserved, bool checkFirst);

// Clears the selection mark of every note of the current track, then sets it on every selected note.
void NoteSelectionMarkAll();
