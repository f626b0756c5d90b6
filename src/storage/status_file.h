// The status file "Quendal.status" in the shared folder: the application's working state carried from
// one run to the next. For now only the Feps folder setting exists, which the folder getters read.
// Main thread (the options change it; getters on any thread only read it).
#pragma once

// Units of FepsFolderSetting, the terminator included.
constexpr int kFepsFolderSettingCapacity = 1024;

// The folder the user chose for Feps, or an empty string when none is chosen (GetFepsPath then uses
// "Feps" in the user's Korvo documents folder).
// Interim: always empty; the status file that stores it and the options that change it do not exist yet.
extern char16_t FepsFolderSetting[kFepsFolderSettingCapacity];
