// The device configuration files: one UTF-16 text file per input device ("<base name>.ini" in the
// Devices folder of the shared folder) holding its controller connections, key effects, key settings,
// controller positions (MIDI) and analysis modes (audio), written for every device and read once per
// run for the devices whose file is pending; the defaults of an audio input; the controller names and
// the token readers the import shares. Main thread; the base-name and token buffers are shared.
#pragma once

#include <cstdint>
#include <string>

struct InputDevice;

// The name of a controller (the file's keys and the names shown on screen): "Modulation", "Pitch Bend",
// ... and "#n" for numbers without a name.
std::u16string DeviceControllerName(uint32_t controller);
// The key's note name with the display transposition ("C4" for 60 without one).
std::u16string DeviceKeyName(uint32_t key);
// True when the name equals "Neova", case ignored.
bool DeviceNameIsNeova(const char16_t* name);

// The device's name with every character other than letters, digits, blanks, "(" and ")" turned into a
// blank; an audio input's is cut to 253 units and "#A" appended. In a shared buffer of 256 units.
const char16_t* DeviceConfigBaseName(const InputDevice* device);
// The full path of the device's ".ini" file.
std::u16string DeviceConfigPath(const InputDevice* device);

// Writes every device's file: into "<file>.tmp", renamed over the ".ini" once complete; a device whose
// old ".tmp" cannot be removed or whose file cannot be made keeps its file as it was. Returns 1.
uint32_t DLWriteDeviceConfigs();
// Reads the pending file (flag 0x100) of every device of the kind: no file gives the defaults; a bad
// header reports and gives the defaults; malformed records are skipped. Returns 1.
// The effect panels' rows are read whenever the panels exist; no readiness of theirs is asked.
uint32_t DLReadDeviceConfigs(uint32_t kind);
// The defaults of an audio input: the analysis mode of the master entry and of the usual instruments.
void DLSetAudioInputDefaults(InputDevice* device);

// From position, the text between the next open character and the following close character in the
// shared token buffer; position left on the close character (the line's end when open is missing).
// Empty when either is missing.
const char16_t* ExtractDelimitedToken(const char16_t* line, uint32_t* position, char16_t open, char16_t close);
// The next unsigned integer (decimal, or hexadecimal after "0x") from position; false when none.
bool ParseNextInteger(const char16_t* token, uint32_t* position, uint64_t* out);
// The next unsigned decimal fraction from position; false when none.
bool ParseNextFloat(const char16_t* token, uint32_t* position, float* out);
