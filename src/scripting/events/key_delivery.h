// Delivery of key events to the functions FepScripts bind to keys: a key is offered to the scripts
// first and reaches the editor only when no script consumed it. A script takes part only while one of
// its Tk windows has the focus, except for a plain Escape, which every running script receives.
// Main thread.
#pragma once

#include <cstdint>

// Offers a key press (press) or release to the scripts' key bindings. keyCode: a binding key code
// (27 Escape, 5002 the Control key, 0 for a modifier change, ...); modifiers: 1 Option, 2 Command,
// 4 Shift (a release of a modifier key carries its own); character: the typed character or 0. Any
// script consumes with a result other than the pass-on strings; "break" ends that script's walk, and
// an Escape answered with "break" also cancels the drag in progress. Returns whether a bound function
// consumed the key.
bool DeliverKeyEvent(bool press, uint32_t keyCode, uint32_t modifiers, uint32_t character);
