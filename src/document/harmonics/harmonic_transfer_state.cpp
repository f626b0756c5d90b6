// Harmonic transfer state and its queries (see harmonic_transfer_state.h).
#include "document/harmonics/harmonic_transfer_state.h"

#include "document/selection/edit_mode.h"
#include "document/harmonics/harmonic_transfer_hooks.h"

HarmonicTransferState HarmonicTransfer = {};

bool HarmonicTransferMode1Active() {
    return EditMode != kEditModeUnpitched && HarmonicTransfer.mode == kTransferPitched;
}

bool HarmonicTransferMode2Active() {
    return EditMode != kEditModeUnpitched && HarmonicTransfer.mode == kTransferUnpitched;
}

float HarmonicTransferAmount() {
    if (HarmonicTransferMode1Active()) return HarmonicTransfer.amount;
    // The query also writes: outside mode 1 it drops a leftover amount, so that a later run cannot
    // pick it up.
    HarmonicTransfer.amount = 0.0f;
    return 0.0f;
}

void HarmonicTransferEnd(bool cancel) {
    if (HarmonicTransfer.mode == kTransferNone) return;
    // Amount and mode are cleared before the hooks run, so they already see no active transfer,
    // and a nested call returns at once.
    HarmonicTransfer.amount = 0.0f;
    HarmonicTransfer.mode = kTransferNone;
    HarmonicTransferRefreshDragSnapshot();
    if (HarmonicTransfer.undoStored != 0) {
        if (cancel) HarmonicTransferUndoLastStep();
        // Cleared whether or not the step was taken back.
        HarmonicTransfer.undoStored = 0;
    }
}
