// Numbered timers on the main loop: SetTimer installs a repeating timer under a caller-chosen id,
// KillTimer removes it, and the application's run loop calls RunDueTimers to fire the due ones.
// Everything here runs on the main task only (asserted in debug builds); the id map has no lock.
// Refusals are shown through the application shell's information box (platform/message_box.h).
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

// One installed timer; passed to its callback, valid until that call returns.
struct LoopTimer;
// A timer's callback: the timer and a null user-data pointer, both free to ignore.
using TimerProc = void (*)(LoopTimer* timer, void* userData);

// Installs a timer that first fires periodMs after the call and then every periodMs until killed (a
// period of 0 fires once, at the next run of the loop, and then stays quiet until killed). window
// must be 0 or the main window's handle. An id that already has a timer loses the old one first.
// Returns id, or 0 (and shows why) when id is 0 or window is another window.
uint32_t SetTimer(WindowHandle window, uint32_t id, uint32_t periodMs, TimerProc callback);

// Removes the timer with that id (window is ignored). Returns 1 when there was one, else 0. Safe from
// inside any timer's callback, its own included: a killed timer never fires again.
int32_t KillTimer(WindowHandle window, uint32_t id);

// Fires every timer that is due now, in id order, each at most once per call; timers set by a
// callback wait for a later call. A timer that fell behind skips the missed periods rather than
// firing in a burst. Returns how many callbacks ran. Called by the run loop.
int32_t RunDueTimers();

// Milliseconds until the next timer is due (0 when one is due now), or -1 when no timer will fire.
// Lets the run loop sleep until then.
int64_t MsUntilNextTimer();
