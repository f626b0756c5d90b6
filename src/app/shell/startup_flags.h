// Process-wide flags of the application's start-up and shut-down, written by the shell on the main
// thread and read by drawing, the loaders and the recorders.
#pragma once

#include <cstdint>

// Raised after the Tk main loop has returned (under DocumentsMutex) and when the view's GL start-up
// fails; the main view draws nothing while it is set.
extern uint8_t ShuttingDown;
// 0 until launching has finished; the main view draws nothing before.
extern uint8_t LaunchFinished;
// 1 while one of the application's windows has the keyboard focus.
extern uint8_t AppIsActive;
// Set when Command (Ctrl) and Shift are held during the second start-up phase: the instrument list and
// the status file are deleted by their loaders before they are read.
extern uint8_t ResetStoredDataOnStart;
