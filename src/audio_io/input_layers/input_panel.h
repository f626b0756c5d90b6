// The Input side panel (panel 14) and the input hints: the rows of the connected input devices with
// their buttons and key-setting sliders, what a click or a drag on them does, the selection of an
// input, the level of the recorded input, the hints over the editing view while live input records
// or MIDI learn runs. Relies on audio_io/input_layers/ (devices, live input), audio_io/capture/ and
// gui/toolkit/panel_names.h (the panel names the hints use). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "gui/toolkit/panel_names.h"
#include "platform/rgb_color.h"
#include "platform/rectangles.h"

constexpr uint32_t kInputPanelId = 14;

// One button or slider under a device row.
struct InputPanelSubEntry {
    bool slider = false;
    std::u16string label;
    std::u16string helpKey;
    bool highlighted = false;  // buttons: the mode in use
    float position = 0.0f;     // sliders: value / full scale
    std::u16string valueText;  // sliders: "%.0f st" or "%.0f%%"
};

// One device row.
struct InputPanelRow {
    uint32_t entryId = 0;  // the device's table index
    std::u16string label;  // the device name
    std::u16string helpKey;
    bool marked = false;    // flag 0x1
    bool selected = false;  // flag 0x2
    bool ownColour = false; // false: the panel's default colour
    RGBColor colour{};      // average of the current track's layers bound to the device
    std::vector<InputPanelSubEntry> subEntries;
};

// Builds one row per connected device, in table order, with its sub-entries.
// The drawn panel's items are made from these rows (input_panel_rows.h).
bool BuildInputPanel(std::vector<InputPanelRow>* rows);

// A click on sub-entry n of the device at index: audio buttons store the analysis mode, MIDI button 0
// cycles "MPE Off" -> "MPE On" -> "Off" -> "MPE Off", a slider clicked with toggle goes between 0 and
// full scale.
void InputPanelSubEntryClicked(uint32_t deviceIndex, uint32_t subEntry, bool toggle);
// A click on a device row: binds or unbinds the selected layers and selects or deselects the device.
void InputPanelRowClicked(uint32_t deviceIndex);
// A drag of key-setting slider n of the device to pointer x, over a slider of that left edge and width
// with a knob of knobWidth: fraction (x - knobWidth / 2 - left) / (width - knobWidth), held to 0..1,
// through DLSetKeysValue. Ignored (false) when x did not change since the last call.
bool InputPanelSliderDragged(uint32_t deviceIndex, uint32_t subEntry, int32_t x, int32_t sliderLeft,
                             int32_t sliderWidth, int32_t knobWidth);
// Sets key setting n - 1 (1 pitch-bend range, 2 aftertouch, 3 timbre) of the device's current block to
// fraction x full scale, on the selected layers bound to it or, with none selected, its master entry.
void DLSetKeysValue(uint32_t deviceIndex, uint32_t subEntry, float fraction);
// The Input panel's header button (control 55, "INPUT_TITLE_ASSIGN"): a press without modifiers turns
// MIDI learn on or off; releases, double and context presses and other controls do nothing. Answers 1.
int32_t InputPanelAssignButton(uint32_t controlId, bool doubleClick, bool contextPress, bool release);

// Makes the device the current input (alone when exclusive). While live input records, an audio input
// starts capturing into its input layer (refused with a status text while earlier audio is processed or
// another input's capture runs, which is stopped), and a MIDI device stops an audio capture into the
// layers unless an audio input stays selected.
void DLSelectInput(InputDevice* device, bool exclusive);
// The recorded input's level (0..1): the meter value round(level x 99 + 0.5) of its row.
void DLUpdateInputLevelMeter(float level);
// The meter value last set, 0..100.
int32_t InputLevelMeterValue();

// The hint shown over the top of the editing view now, or empty: while live input records, what is
// missing for it; while MIDI learn is on, the learning steps (nothing chosen, a controller chosen, a
// key chosen, each before and after the first connection).
std::u16string InputHintText();
// The title above the hint, drawn large: during a live recording's count-in the beats still to come
// ("%d"); while learning the chosen controller's name or the chosen key's note name; empty otherwise.
std::u16string InputHintTitle();
// The count-in's beats still to come at the playback time (its clicks' interval apart); 0 outside it.
int32_t CountInBeatsToCome();
// Draws the title and InputHintText in white with a halo over the top of the view rectangle; the
// learning hints fade in over 150 ms after learn mode was turned on.
void DrawMidiLearnHelp(uint32_t pass, const Rect32* viewRect);

