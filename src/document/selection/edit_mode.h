// The editor's current edit mode as every layer reads it: which tool the pointer acts with in the
// editing view (the editor switches it, editor/edit_modes.h). The unpitched mode (64) gives the pitch
// axis its own display top. Main-thread state; other threads only read it.
#pragma once

#include <cstdint>

// Values of EditMode.
constexpr uint32_t kEditModeMoveResize = 4;
constexpr uint32_t kEditModeDrawPitch = 8;
constexpr uint32_t kEditModeUnpitched = 64;
constexpr uint32_t kEditModeJoin = 128;
constexpr uint32_t kEditModeSplit = 256;
constexpr uint32_t kEditModeWaveform = 512;

// The current edit mode, kEditModeMoveResize at start.
extern uint32_t EditMode;

// Whether the edit mode is kEditModeMoveResize.
bool EditModeIsMoveResize();
