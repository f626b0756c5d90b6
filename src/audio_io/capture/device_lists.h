// The audio device lists: the table of recording devices (devices with input channels), rebuilt at
// start-up and after USB changes, and the list of output devices the preferences offer for playback.
// A device's UID is its SDL name. The devices come from a provider (SDL's audio devices; tests install
// their own). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kMaxRecordingDevices = 256;
constexpr int32_t kRecordingDeviceNameUnits = 256;  // 255 units and the terminating zero

struct RecordingDevice {
    std::u16string uid;
    char16_t name[kRecordingDeviceNameUnits];
};

// The recording devices found by the last enumeration, and their count.
extern RecordingDevice RecordingDevices[kMaxRecordingDevices];
extern int32_t RecordingDeviceCount;

// One audio device as the provider lists it.
struct AudioDeviceInfo {
    std::string name;  // UTF-8; the device's UID as well
    int32_t inputChannels;
    int32_t outputChannels;
};

// The devices in the system's order; false (with an error code) when the list cannot be had.
struct AudioDeviceProvider {
    bool (*list)(std::vector<AudioDeviceInfo>* devices, int32_t* error);
};

// Installs a provider (null: SDL's devices) and returns the one it replaces.
const AudioDeviceProvider* SetAudioDeviceProvider(const AudioDeviceProvider* provider);

// Rebuilds the recording-device table: every device with an input channel, in order, its name cut to
// 255 units; a device with an empty name is reported on the error stream and left out; at most 256.
// Failures are printed and leave the table as filled so far.
void enumerateRecordingDevices();

// An output device as the preferences dialog shows it and stores it ("DL Output Audio Device").
struct OutputDeviceEntry {
    std::u16string deviceUID;
    std::u16string deviceName;
};

// The devices with at least one output channel (input channel when input is set), in order; false when
// the device list cannot be had (printed).
bool enumerateOutputDevices(bool input, std::vector<OutputDeviceEntry>* devices);
