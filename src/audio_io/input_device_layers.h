// The input devices as the layer operations see them: binding input layers to devices, resetting the
// stored MIDI controller positions. Showing a device in the Input panel is the view's
// (gui/input_panel_reveal.h). Main thread.
#pragma once

#include <cstdint>

// Marks the input devices that feed input layers of the current track (selected and "feeds a layer"),
// binds input layers without a device to the first selected device (or, with no input layer while
// learning, marks the learn input), and deselects every device that feeds nothing.
void DLSyncInputDeviceLayers();

// Resets the stored positions on channel 0..15 (255 means 0) of the selected MIDI devices and of the
// devices bound to input layers of the current track to their rest values; with apply each is applied
// to the layers (a reset never presses a button).
void DLResetControllerPositions(uint32_t channel, bool apply);


// Whether a track is armed for live input into its layers (InputLayerRecordingActive(0, 0)).
bool DLIsInputLayerArmed();

// Whether an audio input is armed: a connected audio input selected for and feeding an input layer of
// the current track, so that Record will capture from it.
bool DLIsAudioInputArmed();
