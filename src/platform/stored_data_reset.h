// The start-up request to discard the stored data: set by the shell's second start-up phase when
// Command (Ctrl) and Shift are held, read by the loaders of the instrument list and the status file,
// which then delete their file before reading it. Written and read on the main thread during start-up.
#pragma once

#include <cstdint>

// 1 when the stored instrument list and status file are to be deleted before they are read (0 at start).
extern uint8_t ResetStoredDataOnStart;
