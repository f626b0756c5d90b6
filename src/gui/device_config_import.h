// Bringing a device configuration file into the Devices folder (applied at once to the device it
// belongs to) and resetting a device's connections and settings to the defaults: the commands of the
// Input panel's device menus and of opening a ".ini" file. Relies on the device table and the
// configuration files (audio_io/input_layers/input_devices.h, device_config_file.h), the message boxes
// and the Yes/No question (scripting/host/yes_no_question.h). Main thread.
#pragma once

#include <cstdint>

// Imports the ".ini" file at path (extension case ignored): a file without the byte-order mark or a
// "v<version>" header of at least 1 is refused, a newer version too; an existing file of that name is
// replaced only when the user agrees. The copy goes to "<name>.tmp" first and is renamed over the old
// file once complete. The device whose base name matches is reset quietly and reads the file.
void DLImportDeviceConfig(const char16_t* path);
// Resets the device at index to its defaults (after a question unless quiet); unless quiet every
// device file and the status file are written.
void DLResetDeviceConfig(uint32_t index, bool quiet);
