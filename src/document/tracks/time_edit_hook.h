// The one place every time edit passes through: bar-line edits, time-range edits and live-MIDI notes
// hand the edited time to DLTimeEditHook before storing it. Keeps no state; any thread.
#pragma once

// Called after bar-line, time and live-MIDI note edits with the edited time in seconds; returns that
// time unchanged (an empty hook kept so that every time edit passes one place). Any thread.
double DLTimeEditHook(double time);
