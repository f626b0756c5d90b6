// Fuzz target: a device configuration file (".ini", UTF-16) read for its device, as at start-up: the
// header and version, the layer sections, controller rows, key effects, key settings and positions.
// The input's first byte chooses a MIDI device (even) or an audio input (odd); the rest is the file.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include <filesystem>
#include <string>

#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "platform/system_string.h"

KORVO_FUZZ_TARGET(device_ini) {
    FuzzProcessSetUp();
    if (size == 0) return 0;
    const uint32_t kind = (data[0] & 1) != 0 ? kInputKindAudio : kInputKindMidi;
    InputDevicesReset();
    InputDevice& device = InputDeviceTable[InputDeviceCount++];
    device.source.kind = kind;
    device.source.deviceId = DLNewInputDeviceId();
    std::u16string(u"Fuzz Device").copy(device.name, 255);
    device.flags = kInputDeviceConfigUnread;
    const std::string path = WideToUtf8(DeviceConfigPath(&device).c_str());
    WriteFuzzFile(path, data + 1, size - 1);
    DLReadDeviceConfigs(kind);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    InputDevicesReset();
    return 0;
}
