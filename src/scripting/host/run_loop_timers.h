// The platform's numbered timers (platform/timers.h) on the Tk run loop: one Tcl timer handler fires
// the due timers and schedules itself for the next one. While a modal box or prompt waits in a nested
// Tk loop the timers are held, so no command bracket opens inside another; the held tick runs instead.
// Main thread only.
#pragma once

// Starts firing the platform timers from the Tcl event loop of the Tk root's interpreter.
void StartRunLoopTimers();
// Stops firing them (the run loop has returned).
void StopRunLoopTimers();

// What runs in place of the held timers while a modal dialog waits (the main view's modal pump: its
// window repaints, input to it dropped); set by the GUI, null for nothing. Returns the one replaced.
using HeldRunLoopTick = void (*)();
HeldRunLoopTick SetHeldRunLoopTick(HeldRunLoopTick tick);

// Whether the timers are held now (a modal dialog waits in a nested loop).
bool RunLoopTimersHeld();

// Holds the timers while a modal dialog waits in a nested Tk loop: held while any guard exists.
class HeldRunLoopTimers {
public:
    HeldRunLoopTimers();
    ~HeldRunLoopTimers();
    HeldRunLoopTimers(const HeldRunLoopTimers&) = delete;
    HeldRunLoopTimers& operator=(const HeldRunLoopTimers&) = delete;
};
