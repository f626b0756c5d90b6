// The platform timers on the Tk run loop (see run_loop_timers.h). One Tcl timer handler at a time is
// pending; it fires RunDueTimers (unless held) and schedules itself MsUntilNextTimer later, at least
// 1 ms and at most 50 ms ahead so a timer set meanwhile is not missed for long; while held it runs the
// held tick instead, also while a dialog a timer opened waits in a nested loop. Relies on the Tcl C API
// and platform/timers.h. Main thread.
#include "scripting/host/run_loop_timers.h"

#include <tcl.h>

#include <cstdint>

#include "platform/timers.h"

namespace {

constexpr int64_t kLongestWaitMs = 50;

Tcl_TimerToken pendingHandler = nullptr;
int holdCount = 0;
HeldRunLoopTick heldTick = nullptr;
// Set while RunDueTimers runs: a dialog a timer opens waits in a nested loop inside it.
bool firing = false;
// Whether the handler runs at all (between StartRunLoopTimers and StopRunLoopTimers).
bool started = false;

void ScheduleNext();

void FireDueTimers(ClientData /*data*/) {
    pendingHandler = nullptr;
    if (holdCount > 0) {
        if (heldTick != nullptr) heldTick();
        if (started) ScheduleNext();
        return;
    }
    // Inside a timer's own nested loop, after its dialog let go: the outer call schedules the next
    // handler when it returns, and no timer runs inside another.
    if (firing) return;
    firing = true;
    RunDueTimers();
    firing = false;
    if (started && pendingHandler == nullptr) ScheduleNext();
}

void ScheduleNext() {
    int64_t waitMs = MsUntilNextTimer();
    if (waitMs < 0 || waitMs > kLongestWaitMs) waitMs = kLongestWaitMs;
    if (waitMs < 1) waitMs = 1;
    pendingHandler = Tcl_CreateTimerHandler(static_cast<int>(waitMs), FireDueTimers, nullptr);
}

}  // namespace

void StartRunLoopTimers() {
    started = true;
    if (pendingHandler == nullptr) ScheduleNext();
}

void StopRunLoopTimers() {
    started = false;
    if (pendingHandler != nullptr) Tcl_DeleteTimerHandler(pendingHandler);
    pendingHandler = nullptr;
}

HeldRunLoopTick SetHeldRunLoopTick(HeldRunLoopTick tick) {
    const HeldRunLoopTick previous = heldTick;
    heldTick = tick;
    return previous;
}

bool RunLoopTimersHeld() { return holdCount > 0; }

// A dialog opened by a timer (a main-queue item, a key of the main window) waits inside FireDueTimers,
// when no handler is pending: one is scheduled here, so the held tick runs while it waits.
HeldRunLoopTimers::HeldRunLoopTimers() {
    ++holdCount;
    if (started && pendingHandler == nullptr) ScheduleNext();
}

HeldRunLoopTimers::~HeldRunLoopTimers() { --holdCount; }
