// Delivery of the editing view's pointer events, the timer ticks and the end of undo and redo to the
// functions FepScripts bound to them (keys are key_delivery.h's). Scripts are visited in the installed
// list's order, only running ones, each binding in its script's order with one script-context bracket
// per call. Main thread.
#pragma once

#include <cstdint>

// Offers a press (press) or release of button (1 primary, 3 secondary) to the scripts' button
// bindings. clickIndex: 0 single, 1 double press (a press binding's click count must equal it; a
// release ignores it); modifiers: the held mask (1 Option, 2 Command, 4 Shift), compared exactly.
// Only the script in control of the view can consume: a result other than "to_korvo" (and the other
// pass-on strings) from one of its functions does, "break" also ends its walk. Returns whether the
// event was consumed.
bool DeliverMouseButtonEvent(bool press, uint32_t button, uint32_t clickIndex, uint32_t modifiers);

// A pointer movement: the hover help scripts set is emptied, then every Motion binding is called
// whatever the modifiers; "break" ends that script's walk; nothing is consumed.
void DeliverMotionEvent();

// A tick of the view's repeating timer: every Timer binding whose interval has passed since its last
// firing (unsigned 32-bit tick difference; interval 0 every tick) fires now. Results are ignored.
// Allocates nothing and calls no function that is not due.
void DeliverTimerEvents();
// The same at a given tick count (ms), for the view's timer and for tests with their own clock.
void DeliverTimerEventsAt(uint32_t nowTicks);

// The end of an undo or redo that was carried out: every Undo binding is called; "break" ends that
// script's walk.
void DeliverUndoEvent();
