// The audio device lists (see device_lists.h). SDL's provider opens SDL's audio subsystem for the
// question and closes it again. Main thread.
#include "audio_io/capture/device_lists.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "audio_io/input_layers/input_devices.h"
#include "platform/system_string.h"

// Lists audio devices in two ways: as a global table of those with input channels, and as a fresh
// vector filtered by direction. Both ask Provider() for one flat list of names and channel counts,
// then drop entries with no channels in the wanted direction and convert the names from UTF-8.
// Only the table entries below RecordingDeviceCount are valid, because a rebuild resets the count
// and overwrites slots in place.
RecordingDevice RecordingDevices[kMaxRecordingDevices];
int32_t RecordingDeviceCount = 0;

namespace {

void AddSdlDevices(int capture, std::vector<AudioDeviceInfo>* devices) {
    // SDL can answer -1 when it has no explicit list; the loop then adds nothing.
    const int count = SDL_GetNumAudioDevices(capture);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, capture);
        SDL_AudioSpec spec{};
        // A failed query counts as 0 channels, so both enumerations skip the device.
        const int channels = SDL_GetAudioDeviceSpec(i, capture, &spec) == 0 ? spec.channels : 0;
        // SDL lists each direction separately, so hardware that plays and records gives two
        // entries: a 2-channel microphone becomes {name, 2, 0}.
        AudioDeviceInfo info{name != nullptr ? name : "", capture ? channels : 0, capture ? 0 : channels};
        devices->push_back(info);
    }
}

bool SdlDevices(std::vector<AudioDeviceInfo>* devices, int32_t* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = -1;
        return false;
    }
    AddSdlDevices(0, devices);
    AddSdlDevices(1, devices);
    // SDL counts subsystem initialisations, so this undoes only the one above and leaves audio
    // opened elsewhere running.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

const AudioDeviceProvider kSdlProvider = {SdlDevices};
std::atomic<const AudioDeviceProvider*> installedProvider{nullptr};

const AudioDeviceProvider& Provider() {
    const AudioDeviceProvider* provider = installedProvider.load();
    return provider != nullptr ? *provider : kSdlProvider;
}

}  // namespace

const AudioDeviceProvider* SetAudioDeviceProvider(const AudioDeviceProvider* provider) {
    return installedProvider.exchange(provider);
}

void enumerateRecordingDevices() {
    RecordingDeviceCount = 0;
    std::vector<AudioDeviceInfo> devices;
    int32_t error = 0;
    if (!Provider().list(&devices, &error)) {
        std::fprintf(stderr, "enumerateRecordingDevices - failed to get kAudioHardwarePropertyDevices info %i\n",
                     static_cast<int>(error));
        return;
    }
    if (devices.empty()) return;
    for (const AudioDeviceInfo& device : devices) {
        if (RecordingDeviceCount >= kMaxRecordingDevices) break;
        if (device.inputChannels <= 0) continue;
        // The slot is counted only once its name is accepted, so the next device reuses the slot
        // of an unnamed one.
        RecordingDevice& slot = RecordingDevices[RecordingDeviceCount];
        const std::u16string name = Utf8ToWide(device.name);
        slot.uid = name;
        if (name.empty()) {
            std::fprintf(stderr, "enumerateRecordingDevices - device name is broken\n");
            continue;
        }
        // A 300-unit name copies units 0 to 254 and puts the zero at 255; uid keeps all 300.
        const size_t units = std::min<size_t>(name.size(), kRecordingDeviceNameUnits - 1);
        std::copy_n(name.data(), units, slot.name);
        slot.name[units] = 0;
        ++RecordingDeviceCount;
    }
    DLUpdateAudioInputDevices();
}

bool enumerateOutputDevices(bool input, std::vector<OutputDeviceEntry>* devices) {
    devices->clear();
    std::vector<AudioDeviceInfo> all;
    int32_t error = 0;
    if (!Provider().list(&all, &error)) {
        std::fprintf(stderr, "AudioObjectGetPropertyDataSize (kAudioHardwarePropertyDevices) failed: %i\n",
                     static_cast<int>(error));
        return false;
    }
    for (const AudioDeviceInfo& device : all) {
        if ((input ? device.inputChannels : device.outputChannels) <= 0) continue;
        const std::u16string name = Utf8ToWide(device.name);
        devices->push_back({name, name});
    }
    return true;
}
