// The editor's edit mode: which tool the pointer acts with in the editing view.
// Main-thread state; other threads only read it.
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
// Interim: the global only; switching modes and their side effects come with the editor.
extern uint32_t EditMode;

// Whether the edit mode is kEditModeMoveResize.
bool EditModeIsMoveResize();
