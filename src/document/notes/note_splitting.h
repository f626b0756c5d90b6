// Cutting notes apart in time and in frequency: the split command and the core of every range edit
// (DLSplitNote), cutting the notes of a set at its range's edges and band (NoteSetSplitAtRange),
// cutting every note at one time, and duplicating notes. Every edit of a time range begins here so
// that it acts on whole notes.
// Relies on document/notes/slice_editing.h (frame removal), document/notes/note_index_upkeep.h (every insertion
// shifts the stored note indexes), document/notes/note_deletion.h, document/notes/note_sorting.h, the selection and
// note sets, the undo services of document/selection/range_edit_hooks.h, storage/undo_change_set.h and
// the editor's pointer state. Main thread; DLSplitNote takes
// the edit lock when asked, NoteSetSplitAtRange takes it for the selection, the rest expect it held.
#pragma once

#include <cstdint>

struct DLNote;
struct NoteSet;
struct UndoChangeSet;

// Most parts one split makes.
constexpr int32_t kMaxSplitParts = 8;

// Rounding of split cuts onto the frame grid.
constexpr int32_t kSplitRoundFloor = -1;
constexpr int32_t kSplitRoundNearest = 0;
constexpr int32_t kSplitRoundCeiling = 1;

// A placement time mapped linearly onto the note's own span: start + (t - placement start) x
// (end - start) / (placement end - placement start); t shifted by start - placement start when the
// placement span is empty.
float NoteMapPlacementTime(const DLNote* note, float t);

// Named values of DLSplitNote's flags, for call sites.
constexpr bool kSplitNoLock = false;     // lock: the edit lock is not taken here
constexpr bool kSplitTakeLock = true;    // lock: the edit lock is taken here
constexpr bool kSplitInPlace = false;    // append: the parts follow the note in the list
constexpr bool kSplitAppend = true;      // append: the new parts go to the end of the list
constexpr bool kSplitUnsnapped = false;  // snap: the cuts stay where they fall
constexpr bool kSplitSnap = true;        // snap: the cuts move onto the frame grid

// Splits note noteIndex of the track (-1 = current) into `parts` parts (2..8; more count as 8).
// noteIndex -1 takes the single selected note (refused unless exactly one note is selected and the
// track's duration is above 0; the preview stops and an undo step is stored first). cutTime >= 0 (a
// placement time) makes one cut there; otherwise the cuts come from the pointer (the editor's current
// note), the middle, or equal parts. With snap the cuts move onto the frame grid by `rounding`
// (kSplitRound*). Each part must be at least max(0.001, step - 0.001) long. Without append the parts
// end up at noteIndex .. noteIndex + parts - 1; with it the new parts go to the end of the list.
// Refused for a note whose effects alter time (types 32, 18, 17, 25). lock: take the edit lock here.
// Returns 1 when split (also for a one-part request on another note), 0 when refused or when a
// duplicate failed (the parts already made stay).
int32_t DLSplitNote(int32_t parts, int32_t noteIndex, bool lock, int32_t track, bool append, bool snap,
                    int32_t rounding, float cutTime);

// Cuts the notes of the set (null = the selection) at its start (atStart) and end (atEnd); with a
// frequency band (upper above 0) each note is cut by band too, a copy at the end of the list holding
// the harmonics outside the band. deleteOutside deletes the parts outside the range and drops the
// copies. collect: a change set that only collects the notes that would change (nothing changes).
// noPixelTolerance: use the frame tolerance even where one pixel is longer than a frame.
// Returns 0 for an invalid track, else 1. Takes the edit lock for the selection.
int32_t NoteSetSplitAtRange(NoteSet* set, bool atStart, bool atEnd, bool deleteOutside, uint32_t ignored,
                            UndoChangeSet* collect, bool noPixelTolerance);

// Splits every note of the track (-1 = current) that spans the placement time t by more than a frame
// (less 0.001 s) on each side; the new parts go to the end of the list and join the given set, and the
// track's selection, when those hold the note. With countOut or changeSet nothing changes: the notes
// are counted into *countOut and added to the change set. A negative t does nothing.
// Returns 0 for an invalid track, else 1.
int32_t DLSplitNotesAtTime(int32_t track, NoteSet* set, int32_t rounding, uint32_t* countOut,
                           UndoChangeSet* changeSet, float t);

// Copies note noteIndex: to the end of the list with append, else into noteIndex + 1 (later notes and
// every stored index move up by one). The copy loses flags 0x20 and 0x40 and the script attributes,
// gets its own notation lists and, with copyBody, its own deep copy of the body (a new body id); it
// joins the source note's group. Returns the copy, or null when the list cannot grow or the body cannot
// be copied (nothing changes then). Without copyBody both notes share the body until the caller gives
// the copy its own.
DLNote* DLDuplicateNote(uint32_t noteIndex, int32_t track, bool append, bool copyBody);

// Copies note noteIndex with its own body to the end of the list; with silence every amplitude of the
// copy becomes 0. Returns the copy, or null.
DLNote* DLDuplicateNoteToEnd(uint32_t noteIndex, int32_t track, bool silence);
