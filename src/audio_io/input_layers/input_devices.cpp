// The input devices (see input_devices.h).
#include "audio_io/input_layers/input_devices.h"

#include <algorithm>
#include <new>

#include "audio_io/midi/midi_input_start.h"
#include "audio_io/midi/midi_live_port_cntrl.h"

InputDevice InputDeviceTable[kInputDeviceCapacity];
uint32_t InputDeviceCount = 0;

namespace {

uint32_t nextDeviceId = 1;

bool SameName(const char16_t* a, const char16_t* b) {
    for (size_t k = 0; k < 256; ++k) {
        if (a[k] != b[k]) return false;
        if (a[k] == 0) return true;
    }
    return true;
}

void FreeController(InputDevice& device) {
    if (device.portController == nullptr) return;
    device.portController->Disconnect();
    delete device.portController;
    device.portController = nullptr;
}

}  // namespace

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

int32_t InputDeviceIndex(const InputDevice* device) {
    for (uint32_t k = 0; device != nullptr && k < InputDeviceCount; ++k) {
        if (&InputDeviceTable[k] == device) return static_cast<int32_t>(k);
    }
    return -1;
}

uint32_t DLNewInputDeviceId() {
    for (;;) {
        const uint32_t id = nextDeviceId == 0 ? 1 : nextDeviceId;
        nextDeviceId = id + 1;
        if (InputDeviceById(id) == nullptr) return id;
    }
}

InputAssignment* InputDeviceLayerEntry(InputDevice* device, uint16_t layerId, bool create) {
    if (device == nullptr) return nullptr;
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

void DLUpdateMidiInputDevices() {
    for (uint32_t s = 0; s < MidiSourceTable.count; ++s) {
        const char16_t* name = MidiSourceTable.names[s];
        InputDevice* found = nullptr;
        for (uint32_t k = 0; k < InputDeviceCount && found == nullptr; ++k) {
            InputDevice& device = InputDeviceTable[k];
            if (device.source.kind == kInputKindMidi && SameName(device.name, name)) found = &device;
        }
        if (found != nullptr) {
            found->source.midiUniqueId = MidiSourceTable.uniqueIds[s];
            continue;
        }
        if (InputDeviceCount >= kInputDeviceCapacity) continue;
        InputDevice& added = InputDeviceTable[InputDeviceCount];
        added = InputDevice();
        added.source.kind = kInputKindMidi;
        added.source.midiUniqueId = MidiSourceTable.uniqueIds[s];
        added.source.deviceId = DLNewInputDeviceId();
        std::copy(name, name + 255, added.name);
        added.name[255] = 0;
        added.flags = kNewMidiDeviceFlags;
        ++InputDeviceCount;
    }
    DLConnectMidiDevices();
}

void DLConnectMidiDevices() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        if (device.source.kind != kInputKindMidi) continue;
        device.flags &= ~kInputDeviceConnected;
        bool listed = false;
        for (uint32_t s = 0; s < MidiSourceTable.count && !listed; ++s) listed = SameName(device.name, MidiSourceTable.names[s]);
        if (listed && device.portController != nullptr) {
            device.flags |= kInputDeviceConnected;
        } else if (listed) {
            device.portController = new MIDILivePortCntrl();
            if (device.portController->ActivatePort() &&
                device.portController->ConnectSource(device.source.midiUniqueId) &&
                device.portController->StartListening()) {
                device.flags |= kInputDeviceConnected;
                device.portController->ResetMpeState();
            }
        }
        if ((device.flags & kInputDeviceConnected) == 0) FreeController(device);
    }
}

void DLStopMidiDevices() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputDeviceTable[k].source.kind == kInputKindMidi) FreeController(InputDeviceTable[k]);
    }
}

void DLDetectMpe(InputDevice* device, uint32_t /*channel*/, uint32_t /*zone*/) {
    if (device == nullptr || (device->flags & (kInputDeviceMpe | kInputDeviceMpeOff)) != 0) return;
    device->flags |= (device->flags & kInputDeviceSentTimbre) != 0 ? kInputDeviceMpe : kInputDeviceMpeOff;
}

void InputDevicesReset() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        FreeController(InputDeviceTable[k]);
        InputDeviceTable[k] = InputDevice();
    }
    InputDeviceCount = 0;
}
