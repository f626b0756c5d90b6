// The platform timers on the Tk run loop (see run_loop_timers.h). One Tcl timer handler at a time is
// pending; it fires RunDueTimers (unless held) and schedules itself MsUntilNextTimer later, at least
// 1 ms and at most 50 ms ahead so a timer set meanwhile is not missed for long; while held it runs the
// held tick instead. Relies on the Tcl C API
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

void ScheduleNext();

void FireDueTimers(ClientData /*data*/) {
    pendingHandler = nullptr;
    if (holdCount == 0) {
        RunDueTimers();
    } else if (heldTick != nullptr) {
        heldTick();
    }
    ScheduleNext();
}

void ScheduleNext() {
    int64_t waitMs = MsUntilNextTimer();
    if (waitMs < 0 || waitMs > kLongestWaitMs) waitMs = kLongestWaitMs;
    if (waitMs < 1) waitMs = 1;
    pendingHandler = Tcl_CreateTimerHandler(static_cast<int>(waitMs), FireDueTimers, nullptr);
}

}  // namespace

void StartRunLoopTimers() {
    if (pendingHandler == nullptr) ScheduleNext();
}

void StopRunLoopTimers() {
    if (pendingHandler != nullptr) Tcl_DeleteTimerHandler(pendingHandler);
    pendingHandler = nullptr;
}

HeldRunLoopTick SetHeldRunLoopTick(HeldRunLoopTick tick) {
    const HeldRunLoopTick previous = heldTick;
    heldTick = tick;
    return previous;
}

bool RunLoopTimersHeld() { return holdCount > 0; }

HeldRunLoopTimers::HeldRunLoopTimers() { ++holdCount; }

HeldRunLoopTimers::~HeldRunLoopTimers() { --holdCount; }
