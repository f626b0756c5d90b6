// The View menu's green-screen option: while it is on, frames are cleared to green instead of black so
// the editing view can be keyed out of a screen recording. Starts off and is not stored. Main thread.
#pragma once

#include <cstdint>

// 1 while the green-screen option is on.
extern uint8_t GreenScreen;
