// The input devices (see input_devices.h).
#include "audio_io/input_layers/input_devices.h"

#include <algorithm>
#include <new>

#include "audio_io/capture/device_lists.h"
#include "audio_io/capture/microphone_access.h"
#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/midi/midi_input_start.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "document/effect_type_constants.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/panel_records.h"

// Keeps the table of MIDI and audio inputs in step with what the system lists. Each update
// function finds the record for a listed name by kind and name, or appends one, refreshes its
// source identifier, has pending configuration files read and then works out the connected flag
// again. Records sit in a fixed array and are only appended here until InputDevicesReset, so a
// pointer or index stays good as the table grows. Settings hang off each record per layer id, with
// id 0 as the master entry. MIDI records also own a port controller, which lives only while its
// source is connected.
InputDevice InputDeviceTable[kInputDeviceCapacity];
uint32_t InputDeviceCount = 0;
uint32_t InputDeviceIdCounter = 1;

namespace {

// Stops at the first difference or at the common terminator, so a shorter name is not read past
// its end. Names equal over all 256 units count as the same even without a terminator.
bool SameName(const char16_t* a, const char16_t* b) {
    for (size_t k = 0; k < 256; ++k) {
        if (a[k] != b[k]) return false;
        if (a[k] == 0) return true;
    }
    return true;
}

// Disconnects before deleting, and clears the pointer so that a second call for the same record
// does nothing.
void FreeController(InputDevice& device) {
    if (device.portController == nullptr) return;
    device.portController->Disconnect();
    delete device.portController;
    device.portController = nullptr;
}

// Appends a record of the kind when there is room; null at 128 records.
InputDevice* AppendDevice(uint32_t kind, const char16_t* name, uint32_t flags) {
    if (InputDeviceCount >= kInputDeviceCapacity) return nullptr;
    InputDevice& added = InputDeviceTable[InputDeviceCount];
    // Resets the whole slot first, so no flags, assignments or positions from an earlier use of it
    // show through.
    added = InputDevice();
    added.source.kind = kind;
    added.source.deviceId = DLNewInputDeviceId();
    size_t k = 0;
    // Copies at most 255 units, which leaves index 255 free for the terminator when the name is
    // longer.
    for (; k < 255 && name[k] != 0; ++k) added.name[k] = name[k];
    added.name[k] = 0;
    added.flags = flags;
    // The count rises last, so the id search in DLNewInputDeviceId looks only at finished records.
    ++InputDeviceCount;
    return &added;
}

// The kind is part of the match: a MIDI source and an audio input with the same name have separate
// records. Two sources of one kind with the same name share a single record.
InputDevice* FindByName(uint32_t kind, const char16_t* name) {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        if (device.source.kind == kind && SameName(device.name, name)) return &device;
    }
    return nullptr;
}

}  // namespace

// The lists would drop only the entry records, not the heap slots they point to, so each entry is
// freed by hand. The deleted copy operations keep two records from freeing the same slots.
InputAssignment::~InputAssignment() {
    for (auto& list : keys) {
        for (EffectEntry& entry : list) DLEffectEntryFree(&entry);
    }
}

// Only kind and device id decide; the unique id, the UID and the layer id are ignored, so a
// descriptor still matches after those were refreshed. A kind above 2 equals nothing, not even
// itself.
bool InputSourceEquals(const InputSource* a, const InputSource* b) {
    const bool aNone = a == nullptr || a->kind == kInputKindNone;
    const bool bNone = b == nullptr || b->kind == kInputKindNone;
    if (aNone || bNone) return aNone && bNone;
    return a->kind == b->kind && a->kind <= kInputKindAudio && a->deviceId == b->deviceId;
}

InputDevice* InputDeviceFind(const InputSource* source) {
    if (source == nullptr) return nullptr;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputSourceEquals(&InputDeviceTable[k].source, source)) return &InputDeviceTable[k];
    }
    return nullptr;
}

InputDevice* InputDeviceAt(uint32_t index) { return index < InputDeviceCount ? &InputDeviceTable[index] : nullptr; }

InputDevice* InputDeviceById(uint32_t deviceId) {
    if (deviceId == 0) return nullptr;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputDeviceTable[k].source.deviceId == deviceId) return &InputDeviceTable[k];
    }
    return nullptr;
}

InputDevice* InputDeviceByPortController(const MIDILivePortCntrl* controller) {
    if (controller == nullptr) return nullptr;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputDeviceTable[k].portController == controller) return &InputDeviceTable[k];
    }
    return nullptr;
}

bool InputDeviceInTable(const InputDevice* device) { return InputDeviceIndex(device) >= 0; }

// Compares addresses and reads nothing through the pointer, so a stale pointer or one to a slot
// past the count gives -1 instead of being dereferenced.
int32_t InputDeviceIndex(const InputDevice* device) {
    for (uint32_t k = 0; device != nullptr && k < InputDeviceCount; ++k) {
        if (&InputDeviceTable[k] == device) return static_cast<int32_t>(k);
    }
    return -1;
}

uint32_t DLNewInputDeviceId() {
    for (;;) {
        // Zero means no device, so a wrapped counter restarts at 1. With the counter at 5 and id 5
        // taken, the first pass moves it to 6, and the second returns 6 and leaves 7. The search
        // ends because at most 128 ids are in use.
        const uint32_t id = InputDeviceIdCounter == 0 ? 1 : InputDeviceIdCounter;
        InputDeviceIdCounter = id + 1;
        if (InputDeviceById(id) == nullptr) return id;
    }
}

void DLRestoreInputDevice(uint32_t kind, uint32_t deviceId, const char16_t* name, uint32_t flags) {
    if (kind > kInputKindAudio || name == nullptr || name[0] == 0) return;
    InputDevice* device = FindByName(kind, name);
    if (device == nullptr) {
        // Connected describes the present moment and is cleared until an update finds the device
        // again; the unread flag makes the next configuration read load its file.
        device = AppendDevice(kind, name, (flags & ~kInputDeviceConnected) | kInputDeviceConfigUnread);
        if (device == nullptr) return;
    }
    // A stored id names the device in the layers of saved documents: it is taken unless another record
    // carries it already.
    const InputDevice* holder = InputDeviceById(deviceId);
    if (deviceId != 0 && (holder == nullptr || holder == device)) device->source.deviceId = deviceId;
    // Keeps later new ids above the restored one: a stored id of 12 with the counter at 4 moves
    // the counter to 13.
    if (device->source.deviceId >= InputDeviceIdCounter) InputDeviceIdCounter = device->source.deviceId + 1;
}

uint32_t DLRecordingInputLayer(const InputSource* source, int32_t track) {
    if (source == nullptr || source->audioDeviceUid.empty()) return 0;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    // A track without layer tables skips the search and falls through to the source's own layer
    // id.
    const DLLayer* layers = record->tables != nullptr ? record->tables->layers : nullptr;
    for (uint16_t k = 0; layers != nullptr && k < record->layerCount; ++k) {
        if ((layers[k].flags & kLayerSelected) != 0 && layers[k].settingWord == source->deviceId) return layers[k].id;
    }
    return source->layerId;
}

InputAssignment* InputDeviceLayerEntry(InputDevice* device, uint16_t layerId, bool create) {
    if (device == nullptr) return nullptr;
    // Assignments are held by pointer, so an entry returned earlier stays where it is when the
    // vector grows for another layer.
    for (const auto& entry : device->assignments) {
        if (entry->layerId == layerId) return entry.get();
    }
    if (!create) return nullptr;
    auto entry = std::unique_ptr<InputAssignment>(new (std::nothrow) InputAssignment());
    if (entry == nullptr) return nullptr;
    entry->layerId = layerId;
    device->assignments.push_back(std::move(entry));
    return device->assignments.back().get();
}

bool DLSetKeyEffect(InputDevice* device, uint16_t layerId, uint32_t key, uint64_t effectKey, const float* values,
                    uint32_t count) {
    if (key >= 128) return false;
    InputAssignment* assignment = InputDeviceLayerEntry(device, layerId, true);
    if (assignment == nullptr) return false;
    std::vector<EffectEntry>& list = assignment->keys[key];
    EffectEntry* entry = nullptr;
    for (EffectEntry& held : list) {
        if (held.key == effectKey) entry = &held;
    }
    // At least one slot is made even for a type that reports no values, and never more than the
    // slot limit.
    const uint32_t slots = std::min<uint32_t>(std::max<uint32_t>(DLEffectValueCount(EffectKeyType(effectKey)), 1),
                                              kEffectValueSlotLimit);
    if (entry == nullptr) {
        EffectEntry added{};
        added.key = effectKey;
        added.start = added.end = -1.0f;
        if (!EffectEntryAllocSlots(&added, slots, 0)) return false;
        try {
            // The list takes over the slots along with the copied record. If it cannot grow,
            // nothing else owns them, so they are freed before returning.
            list.push_back(added);
        } catch (const std::bad_alloc&) {
            DLEffectEntryFree(&added);
            return false;
        }
        // Taken after the append, because growth may have moved the entries.
        entry = &list.back();
    }
    // Writes current and base values alike. Values beyond the slot count are dropped, and slots
    // beyond the given count keep what they hold.
    for (uint32_t v = 0; v < count && v < slots; ++v) {
        entry->currentSlots[v].value = values[v];
        entry->baseSlots[v].value = values[v];
    }
    return true;
}

void DLUpdateMidiInputDevices() {
    for (uint32_t s = 0; s < MidiSourceTable.count; ++s) {
        const char16_t* name = MidiSourceTable.names[s];
        InputDevice* device = FindByName(kInputKindMidi, name);
        if (device == nullptr) device = AppendDevice(kInputKindMidi, name, kNewMidiDeviceFlags);
        // Must come before DLConnectMidiDevices, which binds the port by this id. Among sources
        // sharing a name, the last one listed leaves its id.
        if (device != nullptr) device->source.midiUniqueId = MidiSourceTable.uniqueIds[s];
    }
    DLReadDeviceConfigs(kInputKindMidi);
    DLConnectMidiDevices();
    DLInvalidateInputLayerPanel();
}

void DLUpdateAudioInputDevices() {
    // With no recording devices the access check is skipped, but the marking below still runs and
    // clears the connected flag of every audio record.
    if (RecordingDeviceCount > 0) {
        if (!DLCheckMicrophoneAccess(false)) return;
        for (int32_t d = 0; d < RecordingDeviceCount; ++d) {
            const RecordingDevice& listed = RecordingDevices[d];
            InputDevice* device = FindByName(kInputKindAudio, listed.name);
            if (device == nullptr) device = AppendDevice(kInputKindAudio, listed.name, kInputDeviceNew | kInputDeviceConfigUnread);
            if (device != nullptr) device->source.audioDeviceUid = listed.uid;
        }
    }
    DLReadDeviceConfigs(kInputKindAudio);
    DLMarkConnectedAudioInputs();
    DLInvalidateInputLayerPanel();
}

void DLMarkConnectedAudioInputs() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        if (device.source.kind != kInputKindAudio) continue;
        device.flags &= ~kInputDeviceConnected;
        for (int32_t d = 0; d < RecordingDeviceCount; ++d) {
            if (SameName(device.name, RecordingDevices[d].name)) device.flags |= kInputDeviceConnected;
        }
        // The device is gone, so the current input and its layer are cleared together. Device ids
        // are drawn from one counter for both kinds, so comparing the id is enough.
        if ((device.flags & kInputDeviceConnected) == 0 && CurrentInputSource.kind != kInputKindNone &&
            CurrentInputSource.deviceId == device.source.deviceId) {
            CurrentInputSource = InputSource();
            CurrentInputLayer = 0;
        }
    }
}

void DLToggleInputDeviceOff(uint32_t index) {
    if (index >= InputDeviceCount) return;
    InputDeviceTable[index].flags ^= kInputDeviceOff;
    DLInvalidateInputLayerPanel();
}

void DLInvalidateInputLayerPanel() { PanelRebuild.inputs = 1; }

void DLConnectMidiDevices() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        if (device.source.kind != kInputKindMidi) continue;
        // Cleared first and set again only on the paths that end with a working controller; the
        // check at the end of the loop relies on this.
        device.flags &= ~kInputDeviceConnected;
        bool listed = false;
        for (uint32_t s = 0; s < MidiSourceTable.count && !listed; ++s) listed = SameName(device.name, MidiSourceTable.names[s]);
        // A controller already running is kept and not activated a second time.
        if (listed && device.portController != nullptr) {
            device.flags |= kInputDeviceConnected;
        } else if (listed) {
            device.portController = new MIDILivePortCntrl();
            // The three steps depend on their order, and a failure skips those after it, leaving
            // the connected flag clear.
            if (device.portController->ActivatePort() &&
                device.portController->ConnectSource(device.source.midiUniqueId) &&
                device.portController->StartListening()) {
                device.flags |= kInputDeviceConnected;
                device.portController->ResetMpeState();
            }
        }
        // Covers both a source that has gone and a controller that was just made but failed to
        // start.
        if ((device.flags & kInputDeviceConnected) == 0) FreeController(device);
    }
}

// Leaves the connected flags alone; the next DLConnectMidiDevices works them out again and makes
// new controllers.
void DLStopMidiDevices() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputDeviceTable[k].source.kind == kInputKindMidi) FreeController(InputDeviceTable[k]);
    }
}

void DLDetectMpe(InputDevice* device, uint32_t channel, uint32_t zone) {
    // Either flag means the decision was made, so later key releases and timbre messages do not
    // overwrite the controller connections.
    if (device == nullptr || (device->flags & (kInputDeviceMpe | kInputDeviceMpeOff)) != 0) return;
    constexpr uint32_t kVibrato = 1, kLevel = 6, kShiftFormant = 9, kShiftPitch = 15;
    // Flags of 0x20 become 0x28 here, while flags of 0 become 0x10 in the other branch. The
    // connections go to layer id 0 and so hold for all layers.
    if ((device->flags & kInputDeviceSentTimbre) != 0) {
        device->flags |= kInputDeviceMpe;
        DLAssignControllerToEffect(device, 0, 124, kShiftPitch, 0);
        DLAssignControllerToEffect(device, 0, 123, kLevel, 0);
        DLAssignControllerToEffect(device, 0, 120, kLevel, 0);
        DLAssignControllerToEffect(device, 0, 74, kShiftFormant, 0);
        // The device's held notes on that channel take the zone they were played in.
        for (DLLiveNote& live : DLLiveNoteTable) {
            if (static_cast<int32_t>(live.track) == InputLayerTrack && live.device.kind == device->source.kind &&
                live.device.deviceId == device->source.deviceId && live.channel == channel && live.zone == 0) {
                live.zone = zone;
            }
        }
    } else {
        device->flags |= kInputDeviceMpeOff;
        DLAssignControllerToEffect(device, 0, 124, kShiftPitch, 0);
        DLAssignControllerToEffect(device, 0, 123, kVibrato, 0);
        DLAssignControllerToEffect(device, 0, 120, kVibrato, 0);
    }
    DLInvalidateInputLayerPanel();
}

void InputDevicesReset() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        // The record owns its controller through a plain pointer, so it must be freed before the
        // assignment below overwrites it.
        FreeController(InputDeviceTable[k]);
        InputDeviceTable[k] = InputDevice();
    }
    InputDeviceCount = 0;
    InputDeviceIdCounter = 1;
    // The Input panel's rows are keyed by table place: an open row or a flash would pass to whichever
    // device takes that place next.
    InputPanelForgetRows();
}
