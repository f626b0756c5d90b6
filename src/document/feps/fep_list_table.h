// The FepList: the ordered list of documents (Feps) the user works with, one FepListEntry each, whether
// or not the document is loaded. An entry keeps the document's paths, its unique id, its FepCuts
// (document/feps/fep_cuts.h), the view state to restore and the state of its separation job. This file owns
// the entry record, the list globals, the Fep id counter, reaching an entry by index and the list's
// invariants; making, resizing and clearing the entry array (each entry owns an undo history block of
// the undo store) is storage/fep_list.h's. The entries, their cut arrays and the tracks they own are
// guarded by FepListMutex (storage/fep_list_locks.h); the main thread does nearly everything here.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_value_slots.h"

struct FepUndoHistory;

// The id that names no Fep or FepCut (0 names none too); id-returning calls answer it for "none".
constexpr uint32_t kNoFepId = 0x7fffffff;

// Units of the entry's text fields, the terminator included.
constexpr int32_t kFepNameCapacity = 128;
constexpr int32_t kFepPathCapacity = 1024;
constexpr int32_t kFepDawBundleIdCapacity = 160;
constexpr int32_t kFepDawNameCapacity = 64;

// Bits of FepListEntry::flags.
constexpr uint16_t kFepChanged = 0x1;          // changed since last saved
constexpr uint16_t kFepShowCuts = 0x4;         // FepCuts shown expanded in the FepList panel
constexpr uint16_t kFepMarked = 0x8;           // marked in the FepList panel
constexpr uint16_t kFepPanelFlag = 0x10;       // kept for the FepList panel; copied with the entry
constexpr uint16_t kFepScriptTouched = 0x20;   // changed by the running FepScript call
constexpr uint16_t kFepRevealMark = 0x40;      // modified since the panel last showed it
constexpr uint16_t kFepPreviewing = 0x200;     // stays loaded while its preview plays

// Values of fepperState.
constexpr uint8_t kFepperStateFinished = 100;      // the character 'd'
constexpr uint8_t kFepperStateFinishedToo = 101;
constexpr uint8_t kFepperStateWaiting = 255;       // waiting to be fepped

// One Fep of the list.
struct FepListEntry {
    int32_t track;                                     // its loaded track; -1 when not loaded
    char16_t name[kFepNameCapacity];                   // may begin with an origin tag
    float viewStart;                                   // seconds at the view's left edge; -1 unset
    float viewScale;                                   // the view's time zoom; 4.0 when created
    char16_t documentPath[kFepPathCapacity];           // its project file; empty = name + ".fep" in Feps
    char16_t sourcePath[kFepPathCapacity];             // the audio file it was made from
    char16_t sourceCopyName[kFepPathCapacity];         // file name of the source copy beside the document
    char16_t stemBasePath[kFepPathCapacity];           // base of the pre-separated stem files
    char16_t uneditedPath[kFepPathCapacity];           // its untouched copy; empty when none
    int32_t sourceSampleRate;
    int16_t sourceChannels;
    int16_t sourceBitsPerSample;
    uint32_t selectionSetId;                           // note set of the stored selection (0 none)
    uint32_t rangeSetId;                               // note set of the stored time range (0 none)
    uint32_t fepId;                                    // unique for the run, never 0 or 0x7fffffff
    float duration;                                    // seconds; 0 until known
    float fepperProgress;                              // progress of its separation job
    uint32_t loadTime;                                 // GetTime100ths when last loaded
    FepCutEntry* cuts;                                 // exactly cutCount records; null when none
    uint8_t cutCount;                                  // at most kMaxFepCuts
    uint8_t currentCut;                                // 0 = the Fep itself shown, k = FepCut k - 1
    uint8_t fepperState;                               // see the kFepperState values
    uint8_t storedFlag;                                // kept in the FepList file; 1 when created
    uint16_t flags;                                    // the kFep bits above
    uint32_t fepperBits;                               // separation job bit fields
    int32_t loadCount;                                 // loads of its document in this run
    uint16_t startKey[2];                              // key at the start, as the project file has it
    uint16_t endKey[2];                                // key at the end
    float tempo;                                       // beats per minute
    float tempoCopy;                                   // a second copy, written with the first
    float selStart;                                    // stored selected time range; -1 for none
    float selEnd;
    int32_t scrollA[2];                                // view scroll (horizontal, vertical), normal mode
    int32_t scrollB[2];                                // view scroll in view mode 64
    FepValueSlot values[kFepValueSlotCount];           // copied from the defaults when created
    FepUndoHistory* undo;                              // zeroed when created
    int32_t scriptMark;                                // -1 when created and when a script call starts
    FILE* undoFiles[2];                                // the undo store's open note files; null when none
    uint8_t fepperWords[16];                           // Fepper queue run-time fields; zero when created
    uint32_t scriptFlags;                              // set while a FepScript call changes the Fep
    char16_t dawBundleId[kFepDawBundleIdCapacity];     // the workstation that handed the Fep over
    char16_t dawName[kFepDawNameCapacity];
};

// The entries in list order; realloc'ed to exactly FepListCount records (null when there are none).
extern FepListEntry* FepListEntries;
extern uint32_t FepListCount;
// Index of the current entry, -1 for none.
extern int32_t CurrentFep;
// The next Fep id to hand out to a new entry or FepCut. Starts at 1 and only grows, so an id names
// one Fep or FepCut for the life of the process.
extern uint32_t NextFepId;
// The FepList file last read or written; empty means the default file.
extern char16_t FepListPath[kFepPathCapacity];

// Takes the next Fep id and advances the counter, stepping over 0 and 0x7fffffff.
uint32_t TakeNextFepId();

// The index an index argument names: -1 gives CurrentFep. Answers -1 when that is not an entry.
int32_t FepListResolveIndex(int32_t index);
// The entry an index argument names (-1 = CurrentFep), or null when there is none.
FepListEntry* FepListEntryAt(int32_t index);
// The cut record of an entry (-1 = CurrentFep), or null when the entry or the cut (0-based) is missing.
FepCutEntry* FepListCutAt(int32_t index, int32_t cut);

// The FepList's invariants, for asserts around the operations that add, remove, move and clear
// entries (and for tests): an array behind every counted entry; CurrentFep -1 or an entry; every
// entry and FepCut carries an id other than 0 and 0x7fffffff that no other entry or FepCut carries,
// and a track of -1 or a counted track that no other entry or FepCut owns; an entry's FepCut array is
// null exactly when its cut count is 0, and its current cut is at most that count. True when every one
// holds. Reads only; O(entries and cuts x log of them). Main thread, or with FepListMutex held.
bool FepListIsValid();
