// The undo history block every FepList entry and every FepCut owns (except the FepCuts of a built-in Sound
// Palette): the ring of 130 view-state slots that stands beside the undo store's step files
// (storage/undo_store.h). The document makes a block zero-filled with the entry or cut that owns it; a
// zeroed block is an empty history. Changed on the main thread under the edit lock.
#pragma once

#include <cstdint>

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
