// The process-wide state of harmonic transfer between notes, and the queries that the editor, its
// drawing, the menus, their hover help and the mixer ask of it. Nothing in this system enters a
// transfer mode, so the mode stays 0 and the amount 0.0. Relies on editor/edit_modes.h.
// Main-thread state; the mixer only reads it.
#pragma once

#include <cstdint>

// Transfer modes.
constexpr uint32_t kTransferNone = 0;
constexpr uint32_t kTransferPitched = 1;    // between pitched notes
constexpr uint32_t kTransferUnpitched = 2;  // with unpitched material

struct HarmonicTransferState {
    uint32_t mode;        // kTransfer*
    float amount;         // transfer ratio in steps: > 0 upwards, < 0 downwards, 0 none
    uint8_t undoStored;   // an undo step was stored for the current run
    uint8_t firstPassDone;
    uint8_t preview;      // a positive amount was stepped: the mixer attenuates what would move
    float lastStep;       // the step last applied to all notes
};

extern HarmonicTransferState HarmonicTransfer;

// True when the edit mode is not the unpitched mode and the transfer mode is 1 (resp. 2).
bool HarmonicTransferMode1Active();
bool HarmonicTransferMode2Active();

// The transfer amount while mode 1 is active; otherwise sets the amount to 0.0 and returns 0.0.
float HarmonicTransferAmount();

// Ends an active transfer (cancel: take back what it did); with no mode active it does nothing.
// Clearing the selection calls it.
void HarmonicTransferEnd(bool cancel);
