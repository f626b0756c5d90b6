// MIDI learn (the state it keeps is document/analysis/midi_learn_state.h): choosing a key
// or controller of an input device, connecting a controller to sliders and buttons (controller records
// of the device's assignments), the default connections of a new MIDI device, and the queries and
// texts that show existing connections. Relies on the input devices (input_devices.h), the side panels
// (gui/toolkit/panel_records.h, read without the side-panel mutex on the main thread as the panel builders do).
// Main thread.
#pragma once

#include <cstdint>
#include <string>

struct InputDevice;

// Turns learn mode on (nothing chosen; input-layer mode off with its keep flag) or off (channel 1's
// positions of the selected inputs reset and applied, every device file written); the panels are
// refreshed either way.
void DLToggleMidiLearn();
// While learn mode is on: a key (top bit clear) becomes the learn key of the device.
void DLLearnKey(InputDevice* device, uint32_t key);
// While learn mode is on: a controller below 128 becomes the learn controller of the device; unless
// forced, 123 is ignored, and 124 and 74 on a device in MPE mode.
void DLLearnController(InputDevice* device, uint32_t controller, bool forced);
// A slider (kind 0) or button (kind 1) clicked while a learn controller is chosen: the record is toggled
// on every selected layer of the current track (which is bound to the learn input) or on the master
// entry when none is selected. The row of a sound group stands for no control: nothing happens.
void DLLearnControllerTarget(uint32_t targetKind, uint64_t panel, uint64_t entry, uint64_t subEntry, uint8_t option);
// Adds the controller record for the layer id (buttons always on the master entry, sliders of panels
// that are not effect groups too), or removes it when an equal one exists. Returns 1.
uint32_t DLToggleControllerAssignment(InputDevice* device, uint16_t layerId, uint8_t controller, uint32_t targetKind,
                                      uint32_t panel, uint64_t entry, uint64_t subEntry, uint8_t option);
// Replaces the controller's records for the layer id by one record for the first slider of an effect
// group panel that shows the effect key (none found: the list is left empty).
void DLAssignControllerToEffect(InputDevice* device, uint16_t layerId, uint8_t controller, uint64_t effectKey,
                                uint8_t option);
// The defaults of a MIDI device: the default connections on the master entry, every position at rest,
// both key settings, and the MPE decision cleared.
void DLSetMidiDeviceDefaults(InputDevice* device);
// Whether the target is connected to the learn controller of the learn input (on the master entry
// with no selected layer, else on a selected layer bound to the learn input).
bool DLIsTargetOnLearnController(uint32_t targetKind, uint64_t panel, uint64_t entry, uint64_t subEntry,
                                 uint8_t option);
// Whether the effect key is on the learn key's list of the learn input, likewise.
bool DLIsEffectOnLearnKey(uint64_t effectKey);
// The names of the controllers and keys of the selected inputs that drive the target, per option from
// firstOption: names joined by ", ", options by " | ", cut with "…" past 126 units. Empty while learn
// mode is off.
std::u16string DLDescribeMidiAssignments(uint32_t targetKind, uint64_t panel, uint64_t entry, uint64_t subEntry,
                                         uint8_t firstOption, uint32_t optionCount);
