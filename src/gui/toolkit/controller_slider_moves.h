// Moves of panel sliders that a learnt MIDI controller made, waiting for the main thread. The live input
// hands each move over here (it runs under the edit lock, which ranks after the side-panel mutex); the
// moves wait, one per slider with the latest value, and the first one queued posts a
// ControllerSliderMovesWaiting record to the main queue, whose listener takes the moves and carries them
// out on the panels (gui/controller_panel_sliders.h). Main thread.
#pragma once

#include <cstdint>
#include <vector>

// One slider's move: the controller record's panel serial, row id, child id (all ones for the row
// itself) and option (as PanelLearnOption gives it), and the fraction 0..1 the slider takes.
struct ControllerSliderMove {
    uint64_t panelSerial = 0;
    uint64_t entry = 0;
    uint64_t subEntry = 0;
    uint8_t option = 0;
    float value = 0.0f;
};

// Queues the move of the slider that a controller record names to the fraction value (clamped to 0..1);
// a later move of the same slider before the moves are taken replaces the value. The first move queued
// posts the record to the main queue.
void QueueControllerSliderMove(uint64_t panelSerial, uint64_t entry, uint64_t subEntry, uint8_t option, float value);

// The queued moves, in the order their sliders were first queued; the queue is left empty.
std::vector<ControllerSliderMove> TakeControllerSliderMoves();
