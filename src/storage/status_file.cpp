// The status file's settings that other subsystems read before the status file itself exists:
// the Feps folder the user chose. Written by the options and the status-file reader on the main
// thread; read by the folder getters on any thread. See storage/status_file.h.
#include "storage/status_file.h"

// Interim: never read from or written to a status file; stays empty.
char16_t FepsFolderSetting[kFepsFolderSettingCapacity] = {};
