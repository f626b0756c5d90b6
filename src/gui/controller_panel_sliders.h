// Sliders of the Layers, FepScripts and Input panels moved by a learnt MIDI controller. The live input
// hands each move over here (it runs under the edit lock, which ranks after the side-panel mutex); the
// moves wait, one per slider with the latest value, and run on the main thread from the main queue:
// the slider takes the value and its panel acts on it as on a press of the slider. Relies on the
// panel records (gui_panels.h), the Layers panel's sliders (editor/) and the Input panel's key settings
// (audio_io/input_layers/). Main thread; takes the side-panel mutex when the moves run.
#pragma once

#include <cstdint>

// Queues the move of the slider that a controller record names (panel serial, row id, child id or all
// ones, option as PanelLearnOption gives it) to the fraction 0..1; a later move of the same slider
// before the queue runs replaces the value. The first move queued posts the run to the main queue.
void QueueControllerSliderMove(uint64_t panelSerial, uint64_t entry, uint64_t subEntry, uint8_t option, float value);

// Runs the queued moves now, in the order their sliders were first queued: for a panel that still
// exists and is the Layers (11), FepScripts (13) or Input (14) panel, the slider of that row whose
// option matches takes the value; a Layers slider sets its layer's level, band level or pan
// (SetLayerSliderValue), an Input key-setting slider its key setting (DLSetKeysValue) with the Input
// panel refreshed. The FepScripts panel's rows hold no sliders, so its records move nothing; nor does a
// record whose panel, row or slider is gone. Main thread, holding no ranked lock.
void RunControllerSliderMoves();
