// The time of the last GUI activity, which paces the timer-driven redraws (gui/frame_pacing.h): activity
// in the last 2 s keeps the frame period short, and none for 10 s lets an idle view stop drawing.
// The main thread reports and reads it; EndProgress reports softly from any thread.
#pragma once

#include <atomic>
#include <cstdint>

// Milliseconds (GetTickCount, 31 bits) of the last recorded activity; 0 before any.
extern std::atomic<uint32_t> LastGuiActivityMs;

// Records GUI activity at the millisecond clock's now. softly 0 counts as recent input:
// LastGuiActivityMs becomes now. Any other value only ends idleness: LastGuiActivityMs becomes the
// later of itself and now - 2000 (the clock's wrap respected), so the idle rule starts again without
// the fast frames of input.
void RecordGuiActivity(int32_t softly);
// RecordGuiActivity at a given clock value instead of GetTickCount.
void RecordGuiActivityAt(int32_t softly, uint32_t nowMs);
