// The commands that drive harmonic transfer between notes over the selection: the set-up pass that
// places transposed copies of the selected notes where they have no partner yet, the transfer passes
// that move harmonics between each note and its partners, and the stepwise transfer of all selected
// notes. The machinery they call (partners, duplicates, transposed bodies, the per-frame transfer) is
// editor/harmonic_transfer.h; the transfer's state is document/harmonics/harmonic_transfer_state.h. Main
// thread; each command stores its undo step before it takes the edit lock, and holds the lock while it
// changes notes.
#pragma once

#include <cstdint>

struct UndoChangeSet;

// Passes of HarmonicTransferCommand.
constexpr int32_t kTransferPassSetUp = 0;
constexpr int32_t kTransferPassTransfer = 1;
constexpr int32_t kTransferPassWide = 2;  // the transfer with the wider first value (1.2)

// Only in the pitched transfer mode with notes selected. Pass 0 raises the first-pass flag; a pass 1
// that finds it raised only ends the run. Otherwise, under the edit lock and the "Transferring
// Harmonics" progress: stores the run's undo step once when storeUndo is set (from changes, or made
// from the selection); copies the selected pitched notes of the edit range into a note buffer; drops
// each copy whose source has a partner at every frame or whose duplicates could be lengthened to cover
// it, and transposes the others by the transfer ratio ("There was a problem placing the note." when a
// copy cannot be made: the command stops there); pastes the copies back at the range start; for
// passes 1 and 2 transfers every selected pitched note's harmonics with 1.0 (1.2 for pass 2), or -0.2
// for a negative amount. A held Escape cancels the copies or stops the transfer loop. Then sorts the
// notes and drops the note images; with storeUndo marks the Fep changed, clears the preview and plays
// the selection. Every pass but 0 ends the run (amount 0, mode 0, the drag snapshot retaken).
void HarmonicTransferCommand(int32_t pass, bool storeUndo, UndoChangeSet* changes);

// In the pitched transfer mode only: stores the run's undo step once, runs the set-up pass when no step
// was applied yet and remembers step; then, for every selected pitched note, measures the preview
// fraction v and, when step >= 0 or v >= -0.001 (and v <= 1.001 for a positive step), transfers with
// v + step held to -0.2 .. 1.2 in the step's direction. Sorts the notes, drops the note images, marks
// the Fep changed, shows the single selected note in the note waveform editor when that mode is on,
// clears the preview and plays the selection.
void HarmonicTransferAll(float step);
