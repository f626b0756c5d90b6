// FepCuts: the further documents a Fep holds beside its own, each with a record in its FepList entry's
// cut array (document/feps/fep_list_table.h). A FepCut has its own id, view state, stored selection, value slots
// and undo history; when loaded, its track is an ordinary track of the track table, owned (audio
// track) by its Fep's track. Owns adding with unique names, deleting, moving, finding by name, cutting
// the selection out into a new FepCut, the current FepCut's tags and the shown state of a Fep's cuts.
// Reaches the FepList's locks, marks and saving through document/feps/fep_cut_hooks.h. The arrays are guarded
// by FepListMutex; records are changed on the main thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/feps/fep_value_slots.h"

struct FepUndoHistory;

// At most this many FepCuts per Fep (the count is one byte and 255 is the limit).
constexpr int32_t kMaxFepCuts = 255;
// Units of a FepCut's name, the terminator included.
constexpr int32_t kFepCutNameCapacity = 128;

// Bits of FepCutEntry::flags.
constexpr uint16_t kFepCutScriptTouched = 0x1;   // changed by the running FepScript call
constexpr uint16_t kFepCutMadeByScript = 0x2;    // deleting it quietly does not mark the Fep changed
constexpr uint16_t kFepCutChanged = 0x4;         // changed since it was last saved
constexpr uint16_t kFepCutKindMask = 0x18;       // the kind bits
constexpr uint16_t kFepCutKindFepple = 0x8;      // kind: a Fepple (a variation made by the mixer)
constexpr uint16_t kFepCutRevealMark = 0x40;     // the FepList panel scrolls to it at its next build
// Stem-kind bits of a stem FepCut made by the Fepper queue.
constexpr uint16_t kFepCutStemDrums = 0x200;
constexpr uint16_t kFepCutStemBass = 0x400;
constexpr uint16_t kFepCutStemVocals = 0x800;
constexpr uint16_t kFepCutStemPiano = 0x1000;
constexpr uint16_t kFepCutStemOther = 0x2000;
constexpr uint16_t kFepCutStemGuitar = 0x4000;

// One FepCut of a Fep.
struct FepCutEntry {
    int32_t track;                       // its track in the track table; -1 when not loaded
    char16_t name[kFepCutNameCapacity];
    float viewStart;                     // seconds at the view's left edge; -1 until set
    float viewScale;                     // the view's time zoom; 4.0 when created
    uint32_t fepId;                      // unique for the run, never 0 or 0x7fffffff
    float duration;                      // stored duration in seconds; 0 until known
    uint16_t flags;                      // the kFepCut bits above
    uint16_t startKey[2];                // the two 16-bit header fields: the key at its start
    uint32_t tags;                       // one bit per tag of the FepCut tag menu (bit k = tag k ticked);
                                         // the project file's cut attribute word
    float tempo;                         // beats per minute; 0 until known
    float selStart;                      // the stored selected time range; -1 / -1 for none
    float selEnd;
    uint32_t selectionSetId;             // note set of the stored selection (0 none)
    uint32_t rangeSetId;                 // note set of the stored selected time range (0 none)
    int32_t scrollA[2];                  // view scroll (horizontal, vertical), normal view mode
    int32_t scrollB[2];                  // view scroll in view mode 64
    FepValueSlot values[kFepValueSlotCount];
    FepUndoHistory* undo;                // zeroed when created; none for the cuts of a built-in palette
    int32_t undoWord;                    // -1 when created
    uint16_t feppleNumber;               // the further 16-bit header field
    int64_t fingerprint;                 // the 64-bit header field
    uint8_t separationState;             // 0..99 progress, 100 or 101 finished, 255 not started
    int32_t scriptFirstNote;             // first note a running FepScript added, -1 none
    uint32_t scriptChangeCount;          // note edits made by the running FepScript call
    FILE* undoFiles[2];                  // the undo store's open note-data and id files; null when none
    int32_t recordedBarCount;            // bar count when a script first made a bar object in this call;
                                         // -1 = none (the script's new bars are trimmed against it)
};

// Clears the cut record and gives it its starting values: track -1, a new id taken from NextFepId
// (which then advances), selected range -1 / -1, view scale 4.0, the default value slots, undo word -1,
// script first note -1, and a new zeroed undo history unless the owning entry (entryIndex, -1 for
// CurrentFep) is a built-in palette. When the history cannot be allocated the cut goes without one
// (and so keeps no undo steps). A null cut is ignored.
void FepCutEntryInit(FepCutEntry* cut, int32_t entryIndex);

// The trackless marker of FepCutEntry::separationState: the FepCut was added without a track.
constexpr uint8_t kFepCutTrackless = 255;
// Characters FepCutTaggedName's result holds at most, and its buffer (the terminator included).
constexpr uint32_t kTaggedNameLimit = 188;
constexpr uint32_t kTaggedNameCapacity = 190;

// Adds a FepCut to the entry (-1 = CurrentFep) and returns its track, or -1 (also for a trackless one).
// With a track the entry must be loaded: the track takes the first free slot of the table (or the one
// after the last), the Fep track's analysis values, source format, owner, time signature and its type,
// and the automatic pitch-to-scale flag from the settings; it has no notes. The record is initialised
// (FepCutEntryInit), named (FepCutAssignName with name, or numbered without one), counted and announced
// to the scripts; with activate the entry's FepCuts are shown and the new one becomes current. Refused
// (-1, cutIndex -1) for a bad index, a full array (255), an unloaded entry or a full track table; when
// the array cannot grow "There is a problem allocating memory for the FepCut and it cannot be added." is
// shown and the track just made is removed again. lock: FepListMutex is taken around the add.
int32_t FepCutAdd(int32_t fep, const char16_t* name, int32_t activate, int32_t* cutIndex, int32_t trackless,
                  int32_t lock);

// Names FepCut cutIndex of the entry: without a name the first "FepCut %d" (n = 1, 2, ...) whose text
// differs under case-insensitive collation from the names of the FepCuts before it; with a name the name
// itself, then "%s %d" with n = 2, 3, ...; n stops at 255 (the last candidate stays). A trackless FepCut
// takes "FepCut 1" or the name unchecked. Otherwise the name also goes to the FepCut's track.
void FepCutAssignName(int32_t fep, int32_t cutIndex, const char16_t* name, int32_t trackless);

// Deletes FepCut cutIndex (0-based) of the entry (-1 = CurrentFep) under the documents and FepList locks:
// a loaded one loses its stored sets, track (without an undo step), references and undo history; the
// later records move down. The only FepCut of a built-in Sound Palette removes the whole entry instead.
// When it was the current document the Fep itself is shown; a current cut lying after it keeps its
// FepCut (its number drops by one), and a number left above the count becomes 0. Marks the Fep changed
// (unless made by a script and quiet) and saves the FepList. Nothing for a bad index.
void FepCutDelete(int32_t fep, int32_t cutIndex, int32_t quiet);

// Moves FepCut from (-1 = the current one) to position to (clamped into the array) of entry fep (-1 is
// not resolved here), the current cut number following its FepCut; with reveal the moved FepCut is
// revealed in the FepList panel. Under FepListMutex; the panels are refreshed. ignored is not used.
void FepCutMove(int32_t ignored, int32_t fep, int32_t to, int32_t from, int32_t reveal);

// The 0-based index of the entry's first FepCut whose name equals name under case-insensitive
// collation; -1 when none, for a negative or bad index or an empty name.
int32_t FepCutFindByName(int32_t fep, const char16_t* name);

// Makes a new FepCut of the current Fep from the selection (the cut-out command): the bars that cover
// the edit range (from bar start 0), the selected notes (or the notes of the selected range) copied in
// with their offset into those bars, the scripts told of the bars; an empty selection gives one bar and
// no notes. The Fep's FepCuts are shown and the new one marked changed. Returns the new track, or -1
// when the FepCut could not be added. Takes the edit lock around the copy. The new FepCut's row flies
// into the FepList panel (the startFlyIn service).
int32_t FepCutFromSelection();

// The track of the current entry's current FepCut; -1 when the Fep itself is current, the cut number is
// out of range or the track is not a counted track.
int32_t CurrentFepCutTrack();

// The tags of the current FepCut (0 when none is current); setting them (replace, else or-ed in) and
// toggling them mark the FepCut changed and do nothing without a current FepCut.
uint32_t CurrentFepCutTags();
void CurrentFepCutSetTags(uint32_t mask, bool replace);
void CurrentFepCutToggleTags(uint32_t mask);

// Shows the entry's (-1 = CurrentFep) FepCuts in the FepList panel and, for cutNumber >= 0, makes that
// document current (FepActivate); FepHideCuts hides them. Nothing for a bad index.
void FepShowCuts(int32_t fep, int32_t cutNumber);
void FepHideCuts(int32_t fep);

// False when the FepCut's name is at least two characters long, starts with '[' and ends with ']'
// (such FepCuts are kept out of the FepList panel), and for a bad index; true otherwise.
bool FepCutIsListed(int32_t fep, int32_t cutIndex);

// Renames FepCut cutIndex (-1 = the current one) of the entry (-1 = CurrentFep) through the prompt
// "Enter Name:", which comes back until the name is 1 to 127 characters long without the characters
// NameHasInvalidChars refuses ("Please enter a name between 1 and 127 characters long which does not
// include the following characters: <>:/\|?*#[]" is shown each time). The FepCut and its loaded track
// take the name; a Fepple not yet kept is kept (the keepFepple service); the FepCut is marked changed, the
// FepList saved and, for a palette, the Sound Palette script's selection checked. False on Cancel
// (nothing changed), a bad index or the Fep itself current.
bool FepCutRenameInteractive(int32_t fep, int32_t cutIndex);

// The FepCut's name followed, when tags are set, by " [" and the texts of its tags (tag menu items in
// bit order) separated by ",", stopping before a text that would pass 188 characters, and "]". Returns a
// buffer of this file that the next call overwrites; main thread.
const char16_t* FepCutTaggedName(const FepCutEntry* cut);
