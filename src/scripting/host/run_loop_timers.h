// The platform's numbered timers (platform/timers.h) on the Tk run loop: one Tcl timer handler fires
// the due timers and schedules itself for the next one. While a modal box or prompt waits in a nested
// Tk loop the timers are held, so no command bracket opens inside another. Main thread only.
#pragma once

// Starts firing the platform timers from the Tcl event loop of the Tk root's interpreter.
void StartRunLoopTimers();
// Stops firing them (the run loop has returned).
void StopRunLoopTimers();

// Holds the timers while a modal dialog waits in a nested Tk loop: held while any guard exists.
class HeldRunLoopTimers {
public:
    HeldRunLoopTimers();
    ~HeldRunLoopTimers();
    HeldRunLoopTimers(const HeldRunLoopTimers&) = delete;
    HeldRunLoopTimers& operator=(const HeldRunLoopTimers&) = delete;
};
