// MIDI learn (see midi_learn.h).
#include "audio_io/input_layers/midi_learn.h"

#include <new>

#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/live_note_table.h"
#include "document/analysis/midi_learn_state.h"
#include "document/effect_type_constants.h"
#include "sounds/instrument_entries.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/panel_records.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "platform/clocks.h"
#include "sounds/palette_rows.h"
#include "sounds/panel_row_types.h"
#include "sounds/sounds_panel.h"

namespace {

// Links controllers and keys of an input device to effects and interface targets. While learning
// is on, Choose stores the controller or key last used together with its device; a target picked
// afterwards is toggled on that controller, in the entries of the selected layers or in the master
// entry (layer 0) when none is selected. The query functions read the same shared choice to tell
// whether a target or effect is already assigned, and the description function lists assignments
// as text. Default assignments for a device go through the same toggle, after clearing the
// controller first.
constexpr uint64_t kNoSubEntry = ~0ull;

bool IsEffectGroupPanel(const GuiPanel* panel) { return panel != nullptr && DLIsEffectGroupKind(panel->id); }

// The selected layers of the current track (null and 0 when there is no track or no selection).
DLLayer* SelectedLayers(uint32_t* count) {
    *count = 0;
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->tables == nullptr) return nullptr;
    *count = record->layerCount;
    // Hands out every layer of the track, so each caller has to test kLayerSelected itself.
    return record->tables->layers;
}

bool AnyLayerSelected() {
    uint32_t count = 0;
    DLLayer* layers = SelectedLayers(&count);
    for (uint32_t l = 0; l < count; ++l) {
        if ((layers[l].flags & kLayerSelected) != 0) return true;
    }
    return false;
}

void RefreshLearnPanels() {
    DLInvalidateSoundsPanel();
    DLInvalidateInputLayerPanel();
    AskPanelsRefresh();
}

bool HasRecord(const InputAssignment* entry, int32_t controller, const ControllerRecord& record) {
    // Both cases are ordinary: a device may have no entry for a layer, and -1 stands for no
    // controller chosen. The test also keeps -1 from being used as an index.
    if (entry == nullptr || controller < 0) return false;
    for (const ControllerRecord& held : entry->controllers[controller]) {
        if (held == record) return true;
    }
    return false;
}

bool HasKeyEffect(const InputAssignment* entry, int32_t key, uint64_t effectKey) {
    if (entry == nullptr || key < 0) return false;
    for (const EffectEntry& held : entry->keys[key]) {
        if (held.key == effectKey) return true;
    }
    return false;
}

// Calls visit with each entry the learn queries look at: the master entry with no selected layer,
// else each selected layer's entry whose layer is bound to the learn input.
template <typename Visit>
bool AnyLearnEntry(Visit visit) {
    // The learn input is a pointer kept between calls, so it is looked up in the device table
    // before anything is read through it.
    if (MidiLearnInput == nullptr || !InputDeviceInTable(MidiLearnInput)) return false;
    if (!AnyLayerSelected()) return visit(InputDeviceLayerEntry(MidiLearnInput, 0, false));
    uint32_t count = 0;
    DLLayer* layers = SelectedLayers(&count);
    for (uint32_t l = 0; l < count; ++l) {
        if ((layers[l].flags & kLayerSelected) == 0 || layers[l].settingWord != MidiLearnInput->source.deviceId) continue;
        if (visit(InputDeviceLayerEntry(MidiLearnInput, layers[l].id, false))) return true;
    }
    return false;
}

// Controller and key exclude each other: callers pass -1 for the one not used. A new choice also
// restarts the target count and makes its device the only selected input, apart from entries with
// an equal source.
void Choose(InputDevice* device, int8_t controller, int8_t key) {
    MidiLearnController = controller;
    MidiLearnPitch = key;
    MidiLearnInput = device;
    MidiLearnMode = 2;
    MidiLearnCount = 0;
    DLSelectInputDevice(device, true);
    RefreshLearnPanels();
}

}  // namespace

void DLToggleMidiLearn() {
    if (MidiLearnMode == 0) {
        MidiLearnMode = 1;
        // The previous choice is cleared on starting, not on leaving, so the controller, key and
        // device last chosen stay readable after learning ends.
        MidiLearnController = -1;
        MidiLearnPitch = -1;
        MidiLearnInput = nullptr;
        MidiLearnStartTime = GetTickCount();
        DLSetInputLayerMode(false, true);
    } else {
        MidiLearnMode = 0;
        DLResetControllerPositions(0, true);
        DLWriteDeviceConfigs();
    }
    RefreshLearnPanels();
}

void DLLearnKey(InputDevice* device, uint32_t key) {
    // A key with bit 0x80 set would turn negative as int8_t (128 becomes -128) and read as no key
    // at all.
    if (MidiLearnMode == 0 || (key & 0x80) != 0) return;
    Choose(device, -1, static_cast<int8_t>(key));
}

void DLLearnController(InputDevice* device, uint32_t controller, bool forced) {
    if (MidiLearnMode == 0 || controller >= 128) return;
    // Under MPE, pitch bend and timbre arrive as part of playing a note, and pressure (123) does
    // so on other devices too. Taking them here would replace the choice whenever a key is played,
    // so they are learnt only when forced.
    if (!forced) {
        if (controller == 123) return;
        const bool mpe = device != nullptr && (device->flags & kInputDeviceMpe) != 0;
        if (mpe && (controller == 124 || controller == 74)) return;
    }
    Choose(device, static_cast<int8_t>(controller), -1);
}

void DLLearnControllerTarget(uint32_t targetKind, uint64_t panel, uint64_t entry, uint64_t subEntry, uint8_t option) {
    GuiPanel* found = PanelFind(panel);
    // A sound group's own row stands for no control.
    const PanelItem* row = found != nullptr ? PanelFindEntry(found, entry, subEntry) : nullptr;
    if (row != nullptr && row->type == kPaletteGroupRow) return;
    if (MidiLearnController < 0 || !InputDeviceInTable(MidiLearnInput)) return;
    const auto controller = static_cast<uint8_t>(MidiLearnController);
    // Records store the panel's serial in 32 bits. The query and description functions narrow it
    // the same way, so their records compare equal to the ones stored here.
    const auto panelSerial = static_cast<uint32_t>(panel);
    uint32_t count = 0;
    DLLayer* layers = SelectedLayers(&count);
    bool anySelected = false;
    for (uint32_t l = 0; l < count; ++l) {
        if ((layers[l].flags & kLayerSelected) == 0) continue;
        anySelected = true;
        // Binds the layer to the learn device. AnyLearnEntry skips selected layers bound to
        // another device, so without this the new assignment would not be found again.
        layers[l].settingWord = MidiLearnInput->source.deviceId;
        InstrumentDefSyncFromLayer(layers[l].id);
        DLToggleControllerAssignment(MidiLearnInput, layers[l].id, controller, targetKind, panelSerial, entry, subEntry,
                                     option);
    }
    if (!anySelected) {
        DLToggleControllerAssignment(MidiLearnInput, 0, controller, targetKind, panelSerial, entry, subEntry, option);
    }
    // Counts picks, not assignments: a pick that takes a target off again raises it as well.
    ++MidiLearnCount;
    if (found != nullptr) AskPanelsRefresh();
}

uint32_t DLToggleControllerAssignment(InputDevice* device, uint16_t layerId, uint8_t controller, uint32_t targetKind,
                                      uint32_t panel, uint64_t entry, uint64_t subEntry, uint8_t option) {
    if (controller >= 128) return 1;
    // Decides which entry holds the record. Kind 1 goes to the master entry, and so does kind 0
    // when its panel is known and is no effect group; in the remaining cases the layer passed in
    // is kept.
    if (targetKind == 1) {
        layerId = 0;
    } else if (targetKind == 0) {
        const GuiPanel* found = PanelFind(panel);
        if (found != nullptr && !IsEffectGroupPanel(found)) layerId = 0;
    }
    InputAssignment* assignment = InputDeviceLayerEntry(device, layerId, true);
    if (assignment == nullptr) return 1;
    const ControllerRecord record{targetKind, panel, entry, subEntry, option};
    auto& list = assignment->controllers[controller];
    // An equal record is removed instead of added, so a second call with the same arguments undoes
    // the first, and no record is stored twice by this route.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == record) {
            list.erase(it);
            return 1;
        }
    }
    try {
        // When memory runs out the list stays as it was, and the result is 1 as on the other
        // paths.
        list.push_back(record);
    } catch (const std::bad_alloc&) {
    }
    return 1;
}

void DLAssignControllerToEffect(InputDevice* device, uint16_t layerId, uint8_t controller, uint64_t effectKey,
                                uint8_t option) {
    if (controller >= 128) return;
    InputAssignment* assignment = InputDeviceLayerEntry(device, layerId, false);
    // Clearing first turns the toggle below into a plain assignment: without it, assigning the
    // effect a controller already has would remove it.
    if (assignment != nullptr) assignment->controllers[controller].clear();
    // This id serves as the key for no effect: the controller is left cleared.
    if (effectKey == kMetronomeLayerId) return;
    // Effects are found through the rows of the effect group panels, so those must be filled
    // beforehand; an effect without a row leaves the controller unassigned. The search stops at
    // the first match, so one record is added.
    for (const GuiPanel& panel : GuiPanels) {
        if (!IsEffectGroupPanel(&panel)) continue;
        for (const PanelItem& row : panel.rows) {
            if (row.id == effectKey) {
                DLToggleControllerAssignment(device, layerId, controller, 0, static_cast<uint32_t>(panel.serial), row.id,
                                             kNoSubEntry, option);
                return;
            }
            for (const PanelItem& child : row.children) {
                if (child.id != effectKey) continue;
                // A child row is recorded under its own id as the entry, without a sub-entry, in
                // the same form as a top-level row.
                DLToggleControllerAssignment(device, layerId, controller, 0, static_cast<uint32_t>(panel.serial), child.id,
                                             kNoSubEntry, option);
                return;
            }
        }
    }
}

void DLSetMidiDeviceDefaults(InputDevice* device) {
    if (device == nullptr) return;
    constexpr uint32_t kVibrato = 1, kLevel = 6, kShiftFormant = 9, kShiftPitch = 15;
    DLAssignControllerToEffect(device, 0, 124, kShiftPitch, 0);
    DLAssignControllerToEffect(device, 0, 123, kVibrato, 0);
    DLAssignControllerToEffect(device, 0, 120, kVibrato, 0);
    DLAssignControllerToEffect(device, 0, 125, kLevel, 0);
    DLAssignControllerToEffect(device, 0, 74, kShiftFormant, 0);
    DLAssignControllerToEffect(device, 0, 1, kVibrato, 0);
    // Assigned only to devices that pass this name test; on others controller 14 keeps what it
    // had.
    if (DeviceNameIsNeova(device->name)) DLAssignControllerToEffect(device, 0, 14, kShiftFormant, 0);
    for (uint32_t controller = 0; controller < 128; ++controller) {
        // Sets all 16 channels to rest, 8192 for 124, 64 for 74 and 0 for the others, so no
        // controller counts as moved.
        for (uint32_t channel = 0; channel < 16; ++channel) device->positions[controller][channel] = DLControllerRestValue(controller);
    }
    InputAssignment* master = InputDeviceLayerEntry(device, 0, true);
    if (master != nullptr) {
        // Arrays already there are kept and overwritten. A failed allocation gives null here,
        // which is why each pointer is tested again before it is filled.
        if (!master->keysMpe) master->keysMpe.reset(new (std::nothrow) KeySetting[3]());
        if (!master->keysStandard) master->keysStandard.reset(new (std::nothrow) KeySetting[3]());
        if (master->keysMpe) {
            // The index is the controller dimension: 0 pitch bend, 1 pressure, 2 timbre.
            master->keysMpe[0] = {48.0f, 1};
            master->keysMpe[1] = {100.0f, 1};
            master->keysMpe[2] = {100.0f, 1};
        }
        if (master->keysStandard) {
            master->keysStandard[0] = {2.0f, 1};
            // Expresses 0.5 as a percentage of the effect's largest parameter value: a maximum of
            // 2 would give 0.5 / 2 x 100 = 25.
            master->keysStandard[1] = {0.5f / DLEffectParamMaximum(kVibrato, 0) * 100.0f, 1};
            master->keysStandard[2] = {100.0f, 0};
        }
    }
    // Clears both flags, so the device is neither marked as MPE nor marked as having it off.
    device->flags &= ~(kInputDeviceMpe | kInputDeviceMpeOff);
}

bool DLIsTargetOnLearnController(uint32_t targetKind, uint64_t panel, uint64_t entry, uint64_t subEntry,
                                 uint8_t option) {
    if (MidiLearnController < 0) return false;
    const ControllerRecord record{targetKind, static_cast<uint32_t>(panel), entry, subEntry, option};
    // The visitor may be handed a null entry, which HasRecord answers with false.
    return AnyLearnEntry([&](const InputAssignment* e) { return HasRecord(e, MidiLearnController, record); });
}

bool DLIsEffectOnLearnKey(uint64_t effectKey) {
    if (MidiLearnPitch < 0) return false;
    // Keys hold effects by key alone, so unlike the controller query this one needs neither panel
    // nor option.
    return AnyLearnEntry([&](const InputAssignment* e) { return HasKeyEffect(e, MidiLearnPitch, effectKey); });
}

namespace {

// Whether the panel with that serial holds the entry (a top-level row of that id, or with subEntry a
// child of that id under it).
bool PanelHoldsEntry(uint64_t serial, uint64_t entry, uint64_t subEntry) {
    const GuiPanel* panel = PanelFind(serial);
    if (panel == nullptr) return false;
    for (const PanelItem& row : panel->rows) {
        if (row.id != entry) continue;
        // Without a sub-entry the row itself settles it. With one, a row lacking that child does
        // not end the search, as a later row may have the same id.
        if (subEntry == ~0ull) return true;
        for (const PanelItem& child : row.children) {
            if (child.id == subEntry) return true;
        }
    }
    return false;
}

}  // namespace

std::u16string DLDescribeMidiAssignments(uint32_t targetKind, uint64_t panel, uint64_t entry, uint64_t subEntry,
                                         uint8_t firstOption, uint32_t optionCount) {
    std::u16string text;
    if (MidiLearnMode == 0) return text;
    // Longest text returned, the ellipsis included. At 120 characters, a separator of 2 and a name
    // of 10 would make 132, so the ellipsis is added instead, giving 121, and later names are
    // turned away even if they would fit.
    constexpr size_t kLimit = 126;
    bool full = false;
    bool firstOfOption = false;
    auto append = [&](const std::u16string& name) {
        if (full) return;
        // The bar marks the first name of each option after the first, even when nothing precedes
        // it: if only the second option has a controller, the text starts with the bar. Options
        // without names leave no bar, so bars cannot be counted to find an option.
        const std::u16string separator = firstOfOption ? u" | " : (text.empty() ? u"" : u", ");
        if (text.size() + separator.size() + name.size() > kLimit) {
            if (text.size() < kLimit) text += u"\u2026";
            full = true;
            return;
        }
        text += separator + name;
        firstOfOption = false;
    };
    // A slider's effect key: its sub-entry's id inside a group entry, else its entry's id; the keys are
    // named only for a slider the panel holds.
    const uint64_t effectKey = subEntry != ~0ull ? subEntry : entry;
    const bool namesKeys = targetKind == 0 && PanelHoldsEntry(panel, entry, subEntry);
    auto describe = [&](const InputAssignment* assignment, const ControllerRecord& record, bool keys) {
        if (assignment == nullptr) return;
        for (uint32_t c = 0; c < 128; ++c) {
            if (HasRecord(assignment, static_cast<int32_t>(c), record)) append(DeviceControllerName(c));
        }
        // Keys follow the controllers of the same entry. The flag is part of the loop condition,
        // so the whole pass is skipped when keys are not wanted.
        for (uint32_t key = 0; keys && key < 128; ++key) {
            for (const EffectEntry& placed : assignment->keys[key]) {
                if (placed.key == effectKey) append(DeviceKeyName(key));
            }
        }
    };
    uint32_t count = 0;
    DLLayer* layers = SelectedLayers(&count);
    const bool anySelected = AnyLayerSelected();
    for (uint32_t o = 0; o < optionCount && !full; ++o) {
        // Stays set until a name is really appended, so the bar goes before the option's first
        // name whichever device or layer supplies it.
        firstOfOption = o > 0;
        const ControllerRecord record{targetKind, static_cast<uint32_t>(panel), entry, subEntry,
                                      static_cast<uint8_t>(firstOption + o)};
        if (!anySelected) {
            for (uint32_t k = 0; k < InputDeviceCount; ++k) {
                // With no layer selected, the master entries of all selected devices are
                // described, not just that of the learn input.
                if ((InputDeviceTable[k].flags & kInputDeviceSelected) != 0)
                    describe(InputDeviceLayerEntry(&InputDeviceTable[k], 0, false), record, namesKeys && o == 0);
            }
            continue;
        }
        for (uint32_t l = 0; l < count; ++l) {
            if ((layers[l].flags & kLayerSelected) == 0) continue;
            // Here the device comes from the layer's own binding, so selected layers bound to
            // different devices each show their own assignments.
            describe(InputDeviceLayerEntry(InputDeviceById(layers[l].settingWord), layers[l].id, false), record,
                     namesKeys && o == 0);
        }
    }
    return text;
}
