// Harmonic transfer state and its queries (see harmonic_transfer_state.h).
#include "document/harmonic_transfer_state.h"

#include "editor/edit_modes.h"

HarmonicTransferState HarmonicTransfer = {};

bool HarmonicTransferMode1Active() {
    return EditMode != kEditModeUnpitched && HarmonicTransfer.mode == kTransferPitched;
}

bool HarmonicTransferMode2Active() {
    return EditMode != kEditModeUnpitched && HarmonicTransfer.mode == kTransferUnpitched;
}

float HarmonicTransferAmount() {
    if (HarmonicTransferMode1Active()) return HarmonicTransfer.amount;
    HarmonicTransfer.amount = 0.0f;
    return 0.0f;
}

// Interim: resets amount and mode and forgets the undo mark; the drag snapshot is not retaken and a
// cancelled run is not undone (no command enters a transfer mode yet).
void HarmonicTransferEnd(bool cancel) {
    (void)cancel;
    if (HarmonicTransfer.mode == kTransferNone) return;
    HarmonicTransfer.amount = 0.0f;
    HarmonicTransfer.mode = kTransferNone;
    HarmonicTransfer.undoStored = 0;
}
