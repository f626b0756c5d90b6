// The Input side panel and the input hints (see input_panel.h).
#include "audio_io/input_layers/input_panel.h"

#include <algorithm>
#include <cmath>

#include "audio_io/capture/audio_capture.h"
#include "document/analysis/input_activity.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/capture/recording_start.h"
#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "document/analysis/midi_learn_state.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "document/timing/playback_start_time.h"
#include "audio_io/text_with_halo.h"
#include "platform/timed_status.h"
#include "sounds/instrument_entries.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/panel_records.h"
#include "platform/clocks.h"
#include "platform/key_state.h"
#include "platform/task.h"
#include "platform/wide_format.h"
#include "sounds/layer_sounds.h"

namespace {

// Turns the table of input devices into panel rows, applies clicks and drags on them to device and
// layer settings, and words the hints for recording and MIDI learn. Reading and writing share one
// rule: TargetLayerIds picks the layers a control stands for, and CurrentBlock finds the MIDI
// settings of each. Selecting a device during a live recording goes further, since DLSelectInput
// may then start or stop an audio capture. The hints change nothing; they are worked out afresh
// from the track, the devices and the learn state when asked for.
constexpr const char16_t* kAudioButtons[6] = {u"Single Notes", u"Voice", u"Bass", u"SFX", u"Drums / Unpitched",
                                              u"Chords"};
constexpr const char16_t* kAudioHelpKeys[6] = {
    u"INPUT_LAYER_AUDIO_SINGLENOTES", u"INPUT_LAYER_AUDIO_VOICE", u"INPUT_LAYER_AUDIO_BASS",
    u"INPUT_LAYER_AUDIO_SFX",         u"INPUT_LAYER_AUDIO_DRUMSUNPITCHED", u"INPUT_LAYER_AUDIO_CHORDS"};
// The order is that of the three settings in a KeySetting block, so the same index serves the
// label, the help key, the full scale and the value.
constexpr const char16_t* kSliderFormats[3] = {u"Pitch Bend%s", u"Aftertouch%s", u"Timbre%s"};
constexpr const char16_t* kSliderHelpKeys[3] = {u"INPUT_LAYER_MIDI_PITCHBEND", u"INPUT_LAYER_MIDI_AFTERTOUCH",
                                                u"INPUT_LAYER_MIDI_TIMBRE"};
// The longest time DLSelectInput holds up its caller while an earlier capture thread ends.
constexpr int32_t kSelectWaitMs = 1000;
constexpr uint32_t kWhiteArgb = 0xFFFFFFFF;
constexpr uint32_t kLearnFadeMs = 150;
constexpr uint32_t kAssignButtonControl = 55;

// 0 means that no connected input is being recorded; a connected one shows 1 to 100, even in
// silence.
int32_t levelMeterValue = 0;
int32_t lastSliderX = -32768;  // the drag filter: the pointer x of the last drag

InputPanelSubEntry Button(const char16_t* label, const char16_t* helpKey, bool highlighted = false) {
    InputPanelSubEntry button;
    button.label = label;
    button.helpKey = helpKey;
    button.highlighted = highlighted;
    return button;
}

std::u16string Format(const char16_t* format, const char16_t* a = u"", const char16_t* b = u"") {
    char16_t text[512];
    fb_swprintf(text, 512, format, a, b);
    return text;
}

DLLayer* CurrentLayers(uint16_t* count) {
    DLTrack* record = DLTrackRecord(-1);
    *count = record != nullptr && record->tables != nullptr ? record->layerCount : 0;
    return *count > 0 ? record->tables->layers : nullptr;
}

bool IsMidi(const InputDevice& device) { return device.source.kind == kInputKindMidi; }

// The selected layers of the current track bound to the device.
std::vector<DLLayer*> SelectedBoundLayers(const InputDevice& device) {
    // These are pointers into the track's layer table, good only until that table changes, so they
    // are used at once and not kept.
    std::vector<DLLayer*> layers;
    uint16_t count = 0;
    DLLayer* all = CurrentLayers(&count);
    for (uint16_t k = 0; k < count; ++k) {
        if ((all[k].flags & kLayerSelected) != 0 && all[k].settingWord == device.source.deviceId) {
            layers.push_back(&all[k]);
        }
    }
    return layers;
}

bool AnyLayerSelected() {
    uint16_t count = 0;
    DLLayer* all = CurrentLayers(&count);
    for (uint16_t k = 0; k < count; ++k) {
        if ((all[k].flags & kLayerSelected) != 0) return true;
    }
    return false;
}

// The layer ids whose settings a panel control shows and sets: the selected layers bound to the
// device while any layer is selected, else the master entry (0).
std::vector<uint16_t> TargetLayerIds(const InputDevice& device) {
    // An empty result is possible and has a meaning: layers are selected, but none is bound to
    // this device. The controls then show no setting and clicks on them store nothing, rather than
    // falling back to the master entry.
    if (!AnyLayerSelected()) return {0};
    std::vector<uint16_t> ids;
    for (DLLayer* layer : SelectedBoundLayers(device)) ids.push_back(layer->id);
    return ids;
}

KeySetting* CurrentBlock(InputDevice& device, uint16_t layerId, bool create) {
    InputAssignment* entry = InputDeviceLayerEntry(&device, layerId, create);
    if (entry == nullptr) return nullptr;
    // A device has separate blocks for MPE and standard playing, so switching MPE brings back the
    // values last set for that way of playing.
    std::unique_ptr<KeySetting[]>& block =
        (device.flags & kInputDeviceMpe) != 0 ? entry->keysMpe : entry->keysStandard;
    if (block == nullptr && create) {
        block = std::make_unique<KeySetting[]>(3);
        if (layerId != 0) {
            // A layer's new block begins as a copy of the master's three settings, so changing one
            // slider does not reset the other two. The master is looked up without creating it; if
            // it has no block, the new one keeps its defaults.
            if (const KeySetting* master = CurrentBlock(device, 0, false)) std::copy(master, master + 3, block.get());
        }
    }
    return block.get();
}

// The average of the settings that are on, over the selected layers bound to the device (or the master
// entry); -1 when none is on.
float AverageSetting(InputDevice& device, uint32_t slot) {
    const std::vector<uint16_t> ids = TargetLayerIds(device);
    float sum = 0.0f;
    int32_t count = 0;
    for (const uint16_t id : ids) {
        const KeySetting* block = CurrentBlock(device, id, false);
        // Settings that are off are left out of the average instead of counting as 0: layers at 12
        // and 24 with a third one off give 18.
        if (block != nullptr && block[slot].on != 0) {
            sum += block[slot].value;
            ++count;
        }
    }
    return count > 0 ? sum / count : -1.0f;
}

void AddMidiSubEntries(InputDevice& device, InputPanelRow* row) {
    // A device that is off shows this one button and no sliders; a click on it switches the device
    // on again.
    if ((device.flags & kInputDeviceOff) != 0) {
        row->subEntries.push_back(Button(u"Off", u"INPUT_LAYER_MIDI_MPEONOFF"));
        return;
    }
    const bool mpe = (device.flags & kInputDeviceMpe) != 0;
    row->subEntries.push_back(Button(mpe ? u"MPE On" : u"MPE Off", u"INPUT_LAYER_MIDI_MPEONOFF"));
    // The third slider, Timbre, exists only with MPE on.
    for (uint32_t slot = 0; slot < (mpe ? 3u : 2u); ++slot) {
        InputPanelSubEntry slider;
        slider.slider = true;
        slider.label = Format(kSliderFormats[slot]);
        slider.helpKey = kSliderHelpKeys[slot];
        // The -1 for "none is on" is shown as 0, with the knob at the left end.
        const float value = std::max(0.0f, AverageSetting(device, slot));
        // The inverse of DLSetKeysValue, which multiplies the knob's fraction by the same full
        // scale.
        slider.position = value / kKeySettingFullScale[slot];
        char16_t text[32];
        if (slot == 0) {
            fb_swprintf(text, 32, u"%.0f st", static_cast<double>(std::round(value)));
        } else {
            fb_swprintf(text, 32, u"%.0f%%", static_cast<double>(value));
        }
        slider.valueText = text;
        row->subEntries.push_back(slider);
    }
}

void AddAudioSubEntries(InputDevice& device, InputPanelRow* row) {
    const std::vector<uint16_t> ids = TargetLayerIds(device);
    // With several target layers only the first one's setting is shown, while a click on a button
    // sets it for all of them. Without a setting the mode is -1 and no button is highlighted.
    const InputAssignment* source = ids.empty() ? nullptr : InputDeviceLayerEntry(&device, ids.front(), false);
    const int32_t mode =
        source != nullptr && source->fepperSetting != nullptr ? static_cast<int32_t>(*source->fepperSetting) : -1;
    // The stored setting is the button's index, so 4 is "Drums / Unpitched", the value that makes
    // DLAddDrumLayers look for a drums layer.
    for (int32_t k = 0; k < 6; ++k) row->subEntries.push_back(Button(kAudioButtons[k], kAudioHelpKeys[k], mode == k));
}

}  // namespace

bool BuildInputPanel(std::vector<InputPanelRow>* rows) {
    if (rows == nullptr) return false;
    rows->clear();
    uint16_t layerCount = 0;
    const DLLayer* layers = CurrentLayers(&layerCount);
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        if ((device.flags & kInputDeviceConnected) == 0) continue;
        InputPanelRow row;
        // The index in the device table, not the row number: disconnected devices are skipped, so
        // the two can differ. The click handlers expect the table index back.
        row.entryId = k;
        row.label = device.name;
        row.helpKey = u"INPUT_LAYER_ENTRY";
        row.marked = (device.flags & kInputDeviceNew) != 0;
        row.selected = (device.flags & kInputDeviceSelected) != 0;
        uint64_t sums[3] = {0, 0, 0};
        uint32_t bound = 0;
        // Counts every layer bound to the device, selected or not. The row takes the mean of their
        // colours per channel, rounded down: reds of 100 and 201 give 150. A device without layers
        // keeps the panel's own colour.
        for (uint16_t l = 0; l < layerCount; ++l) {
            if (layers[l].settingWord != device.source.deviceId) continue;
            sums[0] += layers[l].colour.red;
            sums[1] += layers[l].colour.green;
            sums[2] += layers[l].colour.blue;
            ++bound;
        }
        if (bound > 0) {
            row.ownColour = true;
            row.colour = {static_cast<uint16_t>(sums[0] / bound), static_cast<uint16_t>(sums[1] / bound),
                          static_cast<uint16_t>(sums[2] / bound)};
        }
        if (IsMidi(device)) {
            AddMidiSubEntries(device, &row);
        } else {
            AddAudioSubEntries(device, &row);
        }
        rows->push_back(std::move(row));
    }
    return true;
}

void InputPanelSubEntryClicked(uint32_t deviceIndex, uint32_t subEntry, bool toggle) {
    InputDevice* device = InputDeviceAt(deviceIndex);
    if (device == nullptr) return;
    if (!IsMidi(*device)) {
        if (subEntry > 5) return;
        for (const uint16_t id : TargetLayerIds(*device)) {
            if (InputAssignment* entry = InputDeviceLayerEntry(device, id, true)) {
                // Each layer gets its own copy of the setting, so a later change to one leaves the
                // others as they are.
                entry->fepperSetting = std::make_unique<uint32_t>(subEntry);
            }
        }
        return;
    }
    if (subEntry == 0) {
        uint32_t& flags = device->flags;
        // Clicks go round in a circle: Off, MPE Off, MPE On and back to Off. A device with none of
        // the three flags is shown as "MPE Off" and goes on to MPE On.
        if ((flags & kInputDeviceOff) != 0) {
            flags = (flags & ~kInputDeviceOff) | kInputDeviceMpeOff;
        } else if ((flags & kInputDeviceMpe) != 0) {
            flags = (flags & ~kInputDeviceMpe) | kInputDeviceOff;
        } else {
            flags = (flags & ~kInputDeviceMpeOff) | kInputDeviceMpe;
        }
        return;
    }
    if (subEntry <= 3 && toggle) {
        // Sub-entry 0 is the MPE button, so slider n uses setting n - 1. An average of exactly 0
        // jumps to full scale and any other value drops to 0.
        const float value = AverageSetting(*device, subEntry - 1);
        DLSetKeysValue(deviceIndex, subEntry, value == 0.0f ? 1.0f : 0.0f);
    }
}

void InputPanelRowClicked(uint32_t deviceIndex) {
    InputDevice* device = InputDeviceAt(deviceIndex);
    if (device == nullptr) return;
    // Read before anything changes, because DLSelectInput sets this very flag and the code after
    // the loop still needs the earlier state.
    const bool wasSelected = (device->flags & kInputDeviceSelected) != 0;
    uint16_t count = 0;
    DLLayer* layers = CurrentLayers(&count);
    for (uint16_t k = 0; k < count; ++k) {
        DLLayer& layer = layers[k];
        if ((layer.flags & kLayerSelected) == 0) continue;
        // The layers are bound before DLSelectInput runs below. During a live recording that call
        // can start a capture, and DLAddDrumLayers then looks for a selected layer already bound
        // to the device.
        layer.settingWord = wasSelected ? 0 : device->source.deviceId;
        InstrumentDefSyncFromLayer(layer.id);
        if (!wasSelected && IsMidi(*device)) DLEnsureLayerSound(&layer, InputLayerTrack < 0);
    }
    if (wasSelected) {
        device->flags &= ~kInputDeviceSelected;
    } else {
        DLSelectInput(device, false);
        // Picking a device that had been switched off also switches it on.
        device->flags &= ~kInputDeviceOff;
    }
}

bool InputPanelSliderDragged(uint32_t deviceIndex, uint32_t subEntry, int32_t x, int32_t sliderLeft,
                             int32_t sliderWidth, int32_t knobWidth) {
    // Repeated events at the same x are dropped, and false tells the caller that nothing was set.
    if (x == lastSliderX) return false;
    lastSliderX = x;
    const int32_t travel = sliderWidth - knobWidth;
    // The pointer is taken as the middle of the knob, which can move by the slider's width less
    // its own. With left 20, width 110 and knob 10, x = 75 gives (75 - 5 - 20) / 100 = 0.5. A
    // slider no wider than its knob gives 0, and positions beyond the ends are clamped below.
    const float fraction =
        travel > 0 ? static_cast<float>(x - knobWidth / 2.0 - sliderLeft) / static_cast<float>(travel) : 0.0f;
    DLSetKeysValue(deviceIndex, subEntry, std::clamp(fraction, 0.0f, 1.0f));
    return true;
}

int32_t InputPanelAssignButton(uint32_t controlId, bool doubleClick, bool contextPress, bool release) {
    // Only a plain single press toggles learning; other events also return 1 but change nothing.
    if (controlId != kAssignButtonControl || doubleClick || contextPress || release) return 1;
    if (GetModifierKeyMask() != 0) return 1;
    DLToggleMidiLearn();
    return 1;
}

void DLSetKeysValue(uint32_t deviceIndex, uint32_t subEntry, float fraction) {
    InputDevice* device = InputDeviceAt(deviceIndex);
    if (device == nullptr || subEntry < 1 || subEntry > 3) return;
    const float value = kKeySettingFullScale[subEntry - 1] * fraction;
    for (const uint16_t id : TargetLayerIds(*device)) {
        // Creates the block when a layer has none yet. Only the value is written; whether the
        // setting is on stays as it was.
        if (KeySetting* block = CurrentBlock(*device, id, true)) block[subEntry - 1].value = value;
    }
}

void DLSelectInput(InputDevice* device, bool exclusive) {
    if (device == nullptr) return;
    // Must be read before DLSelectInputDevice, which marks the device as selected. A device that
    // was selected before needs none of the capture handling below.
    const bool already = (device->flags & kInputDeviceSelected) != 0;
    DLSelectInputDevice(device, exclusive);
    if (already) return;
    if (InputLayerTrack < 0) {
        if (MidiLearnMode != 0) device->flags &= ~kInputDeviceNew;
        return;
    }
    const bool captureRuns = CaptureRecordingFlags[0] != 0 || CaptureRecordingFlags[1] != 0;
    // Recording is still active although no capture flag is set: earlier audio is being worked
    // through, and a new capture has to wait.
    const bool processing = RecordingActive.load() != 0 && !captureRuns;
    if (!IsMidi(*device)) {
        const char16_t* earlier =
            u"Please try selecting the audio input again in a moment.\n \nKorvo is currently processing earlier audio.";
        if (processing) {
            // The selection is taken back so that the next try counts as a new one; otherwise it
            // would end at the early return for a device already selected.
            device->flags &= ~kInputDeviceSelected;
            DLShowTimedStatus(earlier);
            return;
        }
        // One input is captured at a time. The other input's capture is stopped here, but the new
        // one is not started in the same call; the user is asked to select it again.
        if (captureRuns && CurrentInputSource.deviceId != device->source.deviceId) {
            DLStopRecording();
            device->flags &= ~kInputDeviceSelected;
            DLShowTimedStatus(u"Please try selecting the audio input again in a moment.\n \nKorvo is currently "
                              u"processing audio from another input.");
            return;
        }
        // Checks every 10 ms for up to a second, blocking the caller, so that a thread about to
        // end does not cause a refusal.
        for (int32_t waited = 0; DLCaptureThreadAlive() && waited < kSelectWaitMs; waited += 10) SleepMs(10);
        if (DLCaptureThreadAlive()) {
            device->flags &= ~kInputDeviceSelected;
            DLShowTimedStatus(earlier);
            return;
        }
        // A capture still running at this point is already recording this device, so there is
        // nothing to start.
        if (!captureRuns) DLAddDrumLayers(device);
        return;
    }
    // A MIDI device takes over from an audio capture into the layers unless an audio input stays selected.
    if (captureRuns && !processing && CurrentInputSource.kind == kInputKindAudio) {
        // The scan covers all devices because the capture should go on as long as any audio input
        // is still selected beside the MIDI device.
        bool audioSelected = false;
        for (uint32_t k = 0; k < InputDeviceCount && !audioSelected; ++k) {
            audioSelected = InputDeviceTable[k].source.kind == kInputKindAudio &&
                            (InputDeviceTable[k].flags & kInputDeviceSelected) != 0;
        }
        if (!audioSelected) DLStopRecording();
    }
}

void DLUpdateInputLevelMeter(float level) {
    // A level of 0 gives 0.5, which rounds to 1; 0.5 gives 50 and 1 gives 99.5, which rounds to
    // 100. Levels outside 0 to 1 are clamped first.
    levelMeterValue = static_cast<int32_t>(std::round(std::clamp(level, 0.0f, 1.0f) * 99.0f + 0.5f));
    const InputDevice* recorded = InputDeviceById(CurrentInputSource.deviceId);
    if (recorded == nullptr || (recorded->flags & kInputDeviceConnected) == 0) {
        // Forgetting an input that has gone away also frees the place for another, since
        // DLAddDrumLayers turns down a device while a different one is recorded.
        CurrentInputSource = InputSource{};
        levelMeterValue = 0;
    }
}

int32_t InputLevelMeterValue() { return levelMeterValue; }

namespace {

// All four strings are passed whatever the format uses; formats with fewer places ignore the rest,
// and callers fill the spare ones with empty text.
std::u16string Format4(const char16_t* format, const char16_t* a, const char16_t* b, const char16_t* c,
                       const char16_t* d) {
    char16_t text[1024];
    fb_swprintf(text, 1024, format, a, b, c, d);
    return text;
}

// The hints of a live recording: what is missing for it, or empty.
std::u16string RecordingHintText() {
    // Looks at the armed track, which need not be the one now shown. The checks then run from the
    // general to the particular, and the first thing missing is the only one reported.
    const DLTrack* record = DLTrackRecord(InputLayerTrack);
    if (record == nullptr) return u"";
    const DLLayer* layers = record->tables != nullptr ? record->tables->layers : nullptr;
    const uint16_t count = layers != nullptr ? record->layerCount : 0;
    std::vector<const DLLayer*> selected;
    for (uint16_t k = 0; k < count; ++k) {
        if ((layers[k].flags & kLayerSelected) != 0) selected.push_back(&layers[k]);
    }
    if (selected.empty()) {
        return Format(count == 0 ? u"Add layer to record using the %s panel" : u"Select layer to record from the %s panel",
                      PanelName(kLayersPanelId));
    }
    std::vector<const DLLayer*> withoutInput;
    for (const DLLayer* layer : selected) {
        // A setting word of 0 means no input was chosen. These layers are dealt with before the
        // device look-up below, which would otherwise report them as disconnected.
        if (layer->settingWord == 0) withoutInput.push_back(layer);
    }
    if (withoutInput.size() == 1) {
        return Format(u"Start playing MIDI device, or select an audio device for %s from the %s panel",
                      withoutInput.front()->name, PanelName(kInputPanelId));
    }
    if (withoutInput.size() > 1) {
        return Format(u"Start playing MIDI device to record to the selected layers\n \nOr, individually select each "
                      u"layer from the %s panel, and then an input from the %s panel",
                      PanelName(kLayersPanelId), PanelName(kInputPanelId));
    }
    for (const DLLayer* layer : selected) {
        const InputDevice* device = InputDeviceById(layer->settingWord);
        // A device absent from the table has no name to show, so the text names only the layer;
        // one that is listed but disconnected is named as well.
        if (device == nullptr) {
            return Format(u"The recording device for %s does not appear to be connected/switched on", layer->name);
        }
        if ((device->flags & kInputDeviceConnected) == 0) {
            return Format(u"'%s' for %s does not appear to be connected/switched on", device->name, layer->name);
        }
    }
    return u"";
}

// The steps of MIDI learn.
std::u16string LearnHintText() {
    uint16_t count = 0;
    const DLLayer* layers = CurrentLayers(&count);
    std::vector<const DLLayer*> selected;
    for (uint16_t k = 0; k < count; ++k) {
        if ((layers[k].flags & kLayerSelected) != 0) selected.push_back(&layers[k]);
    }
    const char16_t* layersPanel = PanelName(kLayersPanelId);
    const char16_t* inputPanel = PanelName(kInputPanelId);
    // The device being learnt may have left the table, so the pointer is checked before use.
    // Without it the hint returns to the first step, even if a key or controller had been chosen.
    const InputDevice* device = InputDeviceInTable(MidiLearnInput) ? MidiLearnInput : nullptr;
    if (MidiLearnMode == 1 || device == nullptr) {
        const char16_t* first = DLTrackRecord(-1) == nullptr
                                    ? u"To restrict control to certain layers, add and select them from the %s panel."
                                : !selected.empty() ? u"To apply control to all layers, first select Master from the %s panel."
                                                    : u"To restrict control to certain layers, first select them from the %s panel.";
        const std::u16string sentence = Format(first, layersPanel);
        return Format(u"Nudge a MIDI controller, or play a key, to connect it to Korvo effects, sounds and buttons.\n \n"
                      u"Or, select a performance controller (like Pitch Bend or Aftertouch) for an MPE MIDI device from "
                      u"the %s panel.\n \n%s",
                      inputPanel, sentence.c_str());
    }
    const std::u16string suffix = selected.empty()       ? std::u16string()
                                  : selected.size() == 1 ? Format(u", for %s", selected.front()->name)
                                                         : std::u16string(u", for multiple layers");
    // A controller takes precedence over a key, in the same order as in InputHintTitle, so title
    // and text speak of the same control.
    if (MidiLearnController >= 0) {
        const std::u16string name = DeviceControllerName(static_cast<uint32_t>(MidiLearnController));
        const std::u16string modifier =
            Format4(selected.empty() ? u"\n \n%sclick %s and %s panel sliders to control them."
                                     : u"\n \nSelect Master and then %sclick %s and %s panel sliders to control them.",
                    u"Option-", layersPanel, inputPanel, u"");
        return Format4(MidiLearnCount == 0
                           ? u"Select Korvo effect/sound sliders or a toolbar button to be controlled by %s on input "
                             u"%s%s.%s\n \nExisting connections are highlighted."
                           : u"Select additional Korvo effect/sound sliders to be controlled by %s on input %s%s.%s\n \n"
                             u"Or, nudge a different MIDI controller, or play a key, to connect it to Korvo effects, "
                             u"sounds and buttons.",
                       name.c_str(), device->name, suffix.c_str(), modifier.c_str());
    }
    if (MidiLearnPitch >= 0) {
        const std::u16string note = DeviceKeyName(static_cast<uint32_t>(MidiLearnPitch));
        return Format4(MidiLearnCount == 0
                           ? u"Set sliders for Korvo sounds/effects to be placed by key %s on input %s%s.\n \nTip: "
                             u"Click a Sound folder to auto-assign its contents to consecutive pitches."
                           : u"Set sliders for any additional Korvo sounds/effects to be placed by key %s on input "
                             u"%s%s.\n \nOr, nudge a different MIDI controller, or play a key, to connect it to "
                             u"Korvo effects, sounds and buttons.\n \nTip: Double-click a Sound Palette folder to "
                             u"auto-assign its contents to consecutive MIDI keys.",
                       note.c_str(), device->name, suffix.c_str(), u"");
    }
    return u"";
}

}  // namespace

std::u16string InputHintText() {
    // A running take comes first, so learning hints stay hidden during it even when the recording
    // has nothing to say.
    if (InputLayerTrack >= 0) return RecordingHintText();
    if (MidiLearnMode != 0) return LearnHintText();
    return u"";
}

int32_t CountInBeatsToCome() {
    if (InputLayerTrack < 0 || MetronomeClickInterval <= 0.0f) return 0;
    const float now = DLPlaybackTime(0);
    const float end = static_cast<float>(DLPlaybackStartTime(false));
    // Without a playback time, or once the recording's start has been reached, no beats are left.
    if (now >= kNoPlaybackTime || now >= end) return 0;
    // A beat counts until it is over: with the start at 4 s and clicks every 0.5 s, 2.0 s gives 4
    // and 3.6 s gives 1. The small deduction keeps a quotient such as 4.0001, a rounding error,
    // from showing 5.
    return static_cast<int32_t>(std::ceil((end - now) / MetronomeClickInterval - 0.001f));
}

std::u16string InputHintTitle() {
    if (InputLayerTrack >= 0) {
        const int32_t beats = CountInBeatsToCome();
        if (beats <= 0) return u"";
        char16_t text[16];
        fb_swprintf(text, 16, u"%d", beats);
        return text;
    }
    if (MidiLearnMode != 2 || !InputDeviceInTable(MidiLearnInput)) return u"";
    if (MidiLearnController >= 0) return DeviceControllerName(static_cast<uint32_t>(MidiLearnController));
    if (MidiLearnPitch >= 0) return DeviceKeyName(static_cast<uint32_t>(MidiLearnPitch));
    return u"";
}

void DrawMidiLearnHelp(uint32_t /*pass*/, const Rect32* viewRect) {
    if (viewRect == nullptr || FontText16 == nullptr) return;
    const std::u16string text = InputHintText();
    if (text.empty()) return;
    uint32_t argb = kWhiteArgb;
    // Only learning hints fade; those of a recording are drawn at full strength at once.
    if (InputLayerTrack < 0) {
        // The learning hints fade in after learn mode was turned on.
        const uint32_t since = GetTickCount() - MidiLearnStartTime;
        // The unsigned difference stays right when the tick counter wraps round. After 75 ms the
        // alpha is 75 * 255 / 150 = 127, and from 150 ms on it is 255.
        const uint32_t alpha = since >= kLearnFadeMs ? 255u : since * 255u / kLearnFadeMs;
        argb = (alpha << 24) | (kWhiteArgb & 0x00FFFFFF);
    }
    int32_t top = viewRect->top + 60;
    const std::u16string title = InputHintTitle();
    if (!title.empty() && FontBold30 != nullptr) {
        const Rect32 titleRect{top, viewRect->left + 20, top + 40, viewRect->right - 20};
        DrawTextWithHalo(FontBold30, title.c_str(), &titleRect, kTextCentreHorizontally, argb, 0);
        // The text moves down only when a title was drawn, so without one it takes the title's
        // place, 60 below the top of the view.
        top += 40;
    }
    const Rect32 rect{top, viewRect->left + 20, top + 200, viewRect->right - 20};
    DrawTextWithHalo(FontText16, text.c_str(), &rect, kTextCentreHorizontally, argb, 0);
}
