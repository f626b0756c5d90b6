// The undo store's per-document history block: a ring of 130 view-state slots beside the step files
// that the store keeps in "QDUndo" in the shared folder. Every FepList entry and every FepCut (except
// the FepCuts of a built-in Sound Palette) owns one block, made zero-filled when the entry or cut is
// made; a zeroed block is an empty history. Changed on the main thread under the edit lock.
#pragma once

#include <cstdint>

// Slots of the ring; at most one fewer steps are held.
constexpr int32_t kUndoRingSlots = 130;
// Selected bar indexes kept per slot.
constexpr int32_t kUndoSlotMaxBars = 3072;

// The view state of one step, in memory only.
struct FepUndoSlot {
    uint8_t wasCurrentTrack;        // the step's track was current; only then are the view fields set
    uint32_t* selection;            // note indexes of the selection, owned by the slot (null when none)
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
    uint32_t editMode;
    uint32_t scaleMode;
    float projectViewValue;
    uint32_t selectionSetId;        // the track's two stored-selection note sets; set for any track
    uint32_t rangeSetId;
    float storedRangeStart;         // the selected time range kept in the entry or FepCut
    float storedRangeEnd;
};

// Interim: the block only; storing, restoring, clearing and the change sets come with the undo store.
struct FepUndoHistory {
    int32_t count;                  // steps held, undo and redo together (0 .. 129)
    int32_t oldest;                 // ring index of the oldest step
    int32_t position;               // ring index where the next undo step is written
    FepUndoSlot slots[kUndoRingSlots];
    uint32_t UndoChangedFlag;       // changed since the last step (the menu bar's one-click commands)
};

// Frees the slots' selection arrays of the track's history, empties it and deletes everything inside
// the Fep's undo folder. track -1: deletes everything inside "QDUndo" and touches no history.
void UndoClearFep(int32_t track);
