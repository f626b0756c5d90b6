// Process-wide flags of the application's start-up and shut-down, written by the shell on the main
// thread and read by drawing, the loaders and the recorders.
#pragma once

#include <cstdint>

// ResetStoredDataOnStart, set by the second start-up phase, lives where the loaders can read it.
#include "platform/stored_data_reset.h"

// Raised after the Tk main loop has returned (under DocumentsMutex) and when the view's GL start-up
// fails; the main view draws nothing while it is set.
extern uint8_t ShuttingDown;
// 0 until launching has finished; the main view draws nothing before.
extern uint8_t LaunchFinished;
// 1 while one of the application's windows has the keyboard focus.
extern uint8_t AppIsActive;
