// The tool menu's commands, which pick the editing tool the pointer acts with in the editing view:
// 100 move/resize, 101 draw pitch, 102 split and 103 the note waveform tool (which switches the note
// waveform mode on and off). A FepScript in control of the view gives it up first. Relies on the
// editor's edit modes, the note waveform editor and the pointer cursor, and on the scripts' view
// control. Main thread.
#pragma once

#include <cstdint>

constexpr uint32_t kToolCommandMoveResize = 100;
constexpr uint32_t kToolCommandDrawPitch = 101;
constexpr uint32_t kToolCommandSplit = 102;
constexpr uint32_t kToolCommandNoteWaveform = 103;

// Runs a tool command: ends the controlling script's control of the view, switches the edit mode
// (103 enters the note waveform mode, or leaves it when it is on) and chooses the pointer cursor again.
// Answers false, doing nothing, for any other command.
bool ToolMenuCommand(uint32_t command);
