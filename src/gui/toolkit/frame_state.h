// The frame's state flags and values: what the rest of the interface sets to ask the next frame for a
// re-layout, and what a frame leaves behind for others to read (the displayed play position, the frame's
// start time, the per-pitch colour sums). Kept apart from the frame's drawing (gui/frame_drawing.h) so
// the editor's code can set and read them without reaching up to the view level. Main thread.
#pragma once

#include <cstdint>

#include "gui/toolkit/fades_and_colours.h"

// Set when the interface must be laid out again before the next main-view frame (start-up, a new
// backing density, a view option, a panel shown or hidden).
extern uint8_t RelayoutPending;
// Set when the current track, the pitch zoom or the pitch scroll changed: the next main-view frame lays
// the keyboard strip out again.
extern uint8_t PitchLayoutChanged;
// Set once the GUI's GL set-up has completed; until then a frame only clears the view.
extern uint8_t GuiGLReady;
// Set when the interface start-up check failed and at shut-down: the main view is not drawn and text
// is not measured.
extern uint8_t GuiDrawingDisabled;
// 1 while DrawFrame runs.
extern uint8_t DrawingInProgress;
// Cleared by the GUI start-up and every re-layout; set at the end of every completed frame.
extern uint8_t FirstFrameDrawn;
// GetTickCount at the start of the current frame.
extern uint32_t FrameTimeMs;
// 1 shows the window-border image, 2 shows it while its hide flag is clear, other values hide it;
// kept in the status file.
extern int32_t WindowBorderState;

// Hundredths (GetTime100ths) when Help > Credits showed the credits box; -1 while hidden.
extern int32_t CreditsShownAt;

// The play position as displayed, hundredths of a second; kNoPlayCursor while nothing plays.
constexpr int32_t kNoPlayCursor = 2147483647;
extern int32_t PlayCursorTime;
// The last pair of wall time and playback time seen by a frame, in seconds, for the extrapolation of a
// stalled audio clock; {0, 0} at start.
struct PlayClockPair {
    float wallSeconds;
    float playbackSeconds;
};
extern PlayClockPair PlayClockSample;
// The time range of the current FepCut (or Fep) in seconds, refreshed by frames holding the FepList
// mutex; {-1, -1} at start.
extern float CutTimeRange[2];
// One colour-sum entry per MIDI pitch, zeroed at the start of every main-view frame and filled while
// the notes are drawn; the keyboard strip reads it.
extern PitchColourEntry PitchHighlightTable[128];
