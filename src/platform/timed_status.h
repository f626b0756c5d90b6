// The transient status line: a short text shown for a while (a refusal, a notice) and the time it was
// set, so that the view can let it fade. Main thread.
#pragma once

#include <cstdint>

// Units of the status text, the terminator included.
constexpr int32_t kTimedStatusCapacity = 256;

// The text last shown and the millisecond clock (GetTickCount) when it was set.
extern char16_t TimedStatusText[kTimedStatusCapacity];
extern uint32_t TimedStatusTick;

// Formats the text printf style (fb_swprintf, at most 255 units) into TimedStatusText and stamps
// TimedStatusTick with the millisecond clock.
// The main-view frame shows the text over the editing area for 3000 ms (gui/frame_readouts.h).
void DLShowTimedStatus(const char16_t* format, ...);
