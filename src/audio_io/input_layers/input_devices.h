// The input devices: one record per MIDI source or audio recording device the application knows of, in
// one table of at most 128 that never shrinks while the program runs, with each device's settings per
// layer id (its controller connections, per-key effect lists and key settings), the stored controller
// positions, and the upkeep that matches the table with the MIDI source list and the recording-device
// list and connects MIDI devices to their sources. Relies on audio_io/midi/ (controllers, source table)
// and audio_io/capture/ (recording devices). Main thread; no lock guards the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/effects/effect_entry.h"

class MIDILivePortCntrl;

// Flags of an input device.
constexpr uint32_t kInputDeviceNew = 0x1;          // not yet seen selected while learning
constexpr uint32_t kInputDeviceSelected = 0x2;     // selected as an input of the current selection
constexpr uint32_t kInputDeviceConnected = 0x4;    // the source or recording device is present now
constexpr uint32_t kInputDeviceMpe = 0x8;          // MPE mode on
constexpr uint32_t kInputDeviceMpeOff = 0x10;      // MPE mode decided off
constexpr uint32_t kInputDeviceSentTimbre = 0x20;  // controller 74 since the last note-on
constexpr uint32_t kInputDevicePlayed = 0x40;      // played a note since the input layers were armed
constexpr uint32_t kInputDeviceFeedsLayer = 0x80;  // feeds an input layer of the current track
constexpr uint32_t kInputDeviceConfigUnread = 0x100;
constexpr uint32_t kInputDeviceOff = 0x200;        // every MIDI message of the device is dropped
constexpr uint32_t kNewMidiDeviceFlags = 0x70000101;
constexpr uint32_t kInputDeviceCapacity = 128;

// Kinds of input.
constexpr uint32_t kInputKindMidi = 0;
constexpr uint32_t kInputKindAudio = 1;
constexpr uint32_t kInputKindNone = 2;

// The descriptor of one input.
struct InputSource {
    uint32_t kind = kInputKindNone;
    uint32_t midiUniqueId = 0;
    std::u16string audioDeviceUid;  // empty when there is none
    uint32_t deviceId = 0;          // never 0 for a real device
    uint32_t layerId = 0;
};

// One key setting: pitch-bend range in semitones (full scale 96), aftertouch or timbre amount in per
// cent (full scale 100).
struct KeySetting {
    float value = 0.0f;
    uint8_t on = 0;
};
constexpr float kKeySettingFullScale[3] = {96.0f, 100.0f, 100.0f};

// One learnt connection of a controller: kind 0 a slider (panel serial, entry, sub-entry, option),
// kind 1 a menu-bar or toolbar button (entry = its command id).
struct ControllerRecord {
    uint32_t targetKind = 0;
    uint32_t panel = 0;
    uint64_t entry = 0;
    uint64_t subEntry = ~0ull;
    uint8_t option = 0;
    bool operator==(const ControllerRecord&) const = default;
};

// A device's settings for one layer id (0 = the master entry, for all layers).
// Key lists hold effect entries with heap slots, freed with the record.
struct InputAssignment {
    InputAssignment() = default;
    InputAssignment(const InputAssignment&) = delete;
    InputAssignment& operator=(const InputAssignment&) = delete;
    ~InputAssignment();
    uint16_t layerId = 0;
    std::vector<EffectEntry> keys[128];  // per MIDI key: the effects and sounds the key places
    std::vector<ControllerRecord> controllers[128];
    std::unique_ptr<KeySetting[]> keysStandard;  // three settings, or null
    std::unique_ptr<KeySetting[]> keysMpe;       // three settings, or null
    std::unique_ptr<uint32_t> fepperSetting;     // audio inputs: the analysis mode 0..5, or null
};

struct InputDevice {
    InputSource source;
    MIDILivePortCntrl* portController = nullptr;  // owned; null when not connected (MIDI only)
    char16_t name[256] = {};
    uint32_t flags = 0;
    std::vector<std::unique_ptr<InputAssignment>> assignments;
    uint16_t positions[128][16] = {};  // last value per controller and channel
};

// The table and its count.
extern InputDevice InputDeviceTable[kInputDeviceCapacity];
extern uint32_t InputDeviceCount;
// Where DLNewInputDeviceId starts looking (kept in the status file).
extern uint32_t InputDeviceIdCounter;

// True when both are null or of kind 2, or both of kind 0 or both of kind 1 with equal device ids.
bool InputSourceEquals(const InputSource* a, const InputSource* b);
// The first record whose source equals the descriptor; null for a null descriptor.
InputDevice* InputDeviceFind(const InputSource* source);

// The record at index, or null when index is not below the count.
InputDevice* InputDeviceAt(uint32_t index);
// The record with that device id; 0 gives none.
InputDevice* InputDeviceById(uint32_t deviceId);
// The record whose port controller is that object, or null.
InputDevice* InputDeviceByPortController(const MIDILivePortCntrl* controller);
// Whether device is a record of the table.
bool InputDeviceInTable(const InputDevice* device);
// The table index of a record of the table, -1 otherwise.
int32_t InputDeviceIndex(const InputDevice* device);
// The next device id that no record carries.
uint32_t DLNewInputDeviceId();
// A device of the status file: a record of that kind and name is appended (flags kept, "connected"
// cleared, its file to be read) unless one exists; the stored id is taken unless another record carries
// it, and the id counter moves past it.
void DLRestoreInputDevice(uint32_t kind, uint32_t deviceId, const char16_t* name, uint32_t flags);
// The layer that recorded audio from the source goes to: the first selected layer of the track (-1 the
// current one) bound to the source's device, else the source's own layer id; 0 for a track out of range
// or a source without an audio device.
uint32_t DLRecordingInputLayer(const InputSource* source, int32_t track);

// Sets an effect on the key's list of the device's entry for the layer id (created when absent): an
// entry with the same 64-bit key takes the values, otherwise one is appended. False when it cannot be
// made.
bool DLSetKeyEffect(InputDevice* device, uint16_t layerId, uint32_t key, uint64_t effectKey, const float* values,
                    uint32_t count);

// The device's settings for the layer id; with create, a zeroed record is appended when there is none.
InputAssignment* InputDeviceLayerEntry(InputDevice* device, uint16_t layerId, bool create);

// After the MIDI source list was rebuilt: a MIDI record per source name (its unique id refreshed, new
// ones appended with kNewMidiDeviceFlags while there is room), then the pending configuration files of
// MIDI devices are read, the devices connected and the input panel invalidated.
void DLUpdateMidiInputDevices();
// After the recording-device list was rebuilt: when there are devices and microphone access is granted,
// an audio record per device name (its UID refreshed, new ones appended with flags 0x101 while there is
// room); refused access ends here. Then the pending files of audio inputs are read, the audio records
// marked and the input panel invalidated.
void DLUpdateAudioInputDevices();
// Marks the audio records whose device is listed now; an unlisted record that is the input being
// recorded from resets the recording-input selection.
void DLMarkConnectedAudioInputs();
// Flips the "input switched off" flag of the record at index and invalidates the input panel.
void DLToggleInputDeviceOff(uint32_t index);
// Connects every MIDI record whose source is listed (a controller made, activated, bound to the
// source and started) and disconnects and frees the controller of every record whose source is gone.
void DLConnectMidiDevices();
// Disconnects and frees the controllers of every MIDI record.
void DLStopMidiDevices();

// The MPE decision of a device whose mode is undecided, at a key release or a controller 74: MPE mode
// when it has sent controller 74 since its last note-on (pitch bend to Shift Pitch, aftertouch and
// controller 120 to Level, 74 to Shift Formant), else standard mode (pitch bend to Shift Pitch,
// aftertouch and 120 to Vibrato), on the master entry; in MPE mode the device's live notes of the
// armed track on that channel without a zone take the zone. Then the input panel is invalidated.
void DLDetectMpe(InputDevice* device, uint32_t channel, uint32_t zone);

// Asks for the input panel to be rebuilt.
void DLInvalidateInputLayerPanel();

// Empties the table (tests and a fresh start): controllers freed, count 0; the Input panel forgets its
// rows, which are keyed by table place.
void InputDevicesReset();
