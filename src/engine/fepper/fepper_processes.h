// The Fepper helper processes: launching one more, counting the running ones, ending them all, and
// whether the Fepper is busy. The helper is the executable "Fepper" in the folder of Korvo's executable;
// it is started with posix_spawn and an argument vector (never through a shell), and running helpers are
// found in /proc as the processes of this user whose command name is "Fepper" and whose HOME and
// XDG_DATA_HOME are ours (the ones that serve this data folder's queue), whoever started them. Main
// thread.
#pragma once

#include <cstdint>

// The helper's command name, as /proc shows it.
constexpr const char* kFepperCommandName = "Fepper";

// Starts a new Fepper process from the executable's folder (GetAppFolderPath), never reusing a running
// one, without waiting for it. True when the process was started; false without a message otherwise.
bool FepperLaunchHelperApp();

// The number of running Fepper processes of this user serving this data folder (zombies not counted);
// 0 when none or when /proc cannot be read.
int32_t FepperHelperCount();

// Sends every running Fepper process of this user serving this data folder the kill signal.
void FepperTerminateHelpers();

// True when a FepList entry is unfinished (neither 100 nor 101) or a Fepper process runs.
bool FepperIsBusy();
