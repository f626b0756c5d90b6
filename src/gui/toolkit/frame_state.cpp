// The frame's state flags and values (see frame_state.h): their start values. Main thread.
#include "gui/toolkit/frame_state.h"

uint8_t RelayoutPending = 0;
uint8_t PitchLayoutChanged = 0;
uint8_t GuiGLReady = 0;
uint8_t GuiDrawingDisabled = 0;
uint8_t DrawingInProgress = 0;
uint8_t FirstFrameDrawn = 0;
uint32_t FrameTimeMs = 0;
int32_t WindowBorderState = 1;
int32_t CreditsShownAt = -1;
int32_t PlayCursorTime = kNoPlayCursor;
PlayClockPair PlayClockSample = {0.0f, 0.0f};
float CutTimeRange[2] = {-1.0f, -1.0f};
PitchColourEntry PitchHighlightTable[128] = {};
