// The undo store's per-document history block and what the parts of the store share: the ring of 130
// view-state slots beside the step files that the store keeps in "QDUndo" in the shared folder, the
// ring arithmetic, the lookup of a Fep's history and open note files by id, clearing a history, and
// the flag that keeps frame drawing away from notes while they are replaced. Every FepList entry and
// every FepCut (except the FepCuts of a built-in Sound Palette) owns one block, made zero-filled
// when the entry or cut is made; a zeroed block is an empty history. Changed on the main thread under
// the edit lock.
#pragma once

#include <cstdint>
#include <cstdio>

// Slots of the ring; at most one fewer steps are held.
constexpr int32_t kUndoRingSlots = 130;
constexpr int32_t kUndoMaxSteps = kUndoRingSlots - 1;
// Selected bar indexes kept per slot.
constexpr int32_t kUndoSlotMaxBars = 3072;

// The view state of one step, in memory only.
struct FepUndoSlot {
    uint8_t wasCurrentTrack;        // the step's track was current; only then are the view fields set
    uint32_t* selection;            // note indexes of the selection, malloc'ed and owned by the slot
                                    // (null when none); freed when the slot is filled again or cleared
    uint32_t selectedBars[kUndoSlotMaxBars];
    uint32_t selectionCount;
    uint32_t selectedBarCount;
    float selectionStart;           // the selection's time range, -1 = none
    float selectionEnd;
    uint8_t timeSelectionFlags[4];
    float viewScrollX;
    int32_t viewScrollY;
    int32_t rowScroll;
    float viewZoomX;
    int32_t frameCount;
    uint32_t audioByteLength;
    int32_t currentTrack;
    uint32_t playbackMode;
    uint32_t editMode;              // stored only
    uint32_t scaleMode;
    float projectViewValue;
    uint32_t selectionSetId;        // the track's two stored-selection note sets; set for any track
    uint32_t rangeSetId;
    float storedRangeStart;         // the selected time range kept in the entry or FepCut
    float storedRangeEnd;
};

// The undo and redo history of one Fep or FepCut. Step k of the ring is the snapshot Undo[k] (the
// state before an edit) with the snapshot Redo[next(k)] (the state redoing it gives back).
struct FepUndoHistory {
    int32_t count;                  // steps held, undo and redo together (0 .. 129)
    int32_t oldest;                 // ring index of the oldest step
    int32_t position;               // ring index where the next undo step is written
    FepUndoSlot slots[kUndoRingSlots];
    uint32_t UndoChangedFlag;       // cleared by every store, restore and clear; the menu bar's
                                    // one-click commands set it and undo once before the next one
};

// Set while notes are replaced in bulk (an undo step stored or restored); the main view draws no
// notes meanwhile. Main thread.
extern bool NotesChanging;

// Ring arithmetic: next(129) is 0, previous(0) is 129, and the distance counts steps forward.
inline int32_t UndoRingNext(int32_t k) { return k >= kUndoRingSlots - 1 ? 0 : k + 1; }
inline int32_t UndoRingPrevious(int32_t k) { return k <= 0 ? kUndoRingSlots - 1 : k - 1; }
inline int32_t UndoRingDistance(int32_t from, int32_t to) {
    return ((to - from) % kUndoRingSlots + kUndoRingSlots) % kUndoRingSlots;
}

// The record that holds a Fep's or FepCut's history and its two open note files.
struct UndoOwner {
    int32_t entry;             // FepList entry index
    int32_t cut;               // the cut's index, -1 for the Fep itself
    FepUndoHistory* history;   // null when the record keeps no history
    FILE** noteFiles;          // [0] the note-data file, [1] the id file of the newest step
};

// Finds the entry or cut with the id. False for an id that names nothing (owner untouched).
bool UndoOwnerOfFep(uint32_t fepId, UndoOwner* owner);

// Frees the slots' selection arrays and zeroes count, oldest, position and the changed flag.
// Null is allowed.
void UndoClearHistory(FepUndoHistory* history);

// track >= 0: closes the open note files of the track's Fep or FepCut, clears its history
// (UndoClearHistory) and deletes everything inside its undo folder. track -1: deletes everything
// inside "QDUndo" and touches no history. Nothing for a track that no Fep owns. Main thread.
void UndoClearFep(int32_t track);
