// Sliders of the Layers, FepScripts and Input panels moved by a learnt MIDI controller: the moves the
// live input queued (gui/toolkit/controller_slider_moves.h) are carried out on the main thread, when
// their ControllerSliderMovesWaiting record is heard: the slider takes the value and its panel acts on
// it as on a press of the slider. Relies on the panel records (gui/toolkit/), the Layers panel's sliders
// (gui/layers_panel_clicks.h) and the Input panel's key settings (audio_io/input_layers/). Main thread;
// takes the side-panel mutex when the moves run.
#pragma once

// Takes the queued moves and runs them now, in the order their sliders were first queued: for a panel
// that still exists and is the Layers (11), FepScripts (13) or Input (14) panel, the slider of that row
// whose option matches takes the value; a Layers slider sets its layer's level, band level or pan
// (SetLayerSliderValue), an Input key-setting slider its key setting (DLSetKeysValue) with the Input
// panel refreshed. The FepScripts panel's rows hold no sliders, so its records move nothing; nor does a
// record whose panel, row or slider is gone. Main thread, holding no ranked lock.
void RunControllerSliderMoves();
