// Delivery of key events to the functions FepScripts bind to keys: a key is offered to the scripts
// first and reaches the editor only when no script consumed it. Main thread.
#pragma once

#include <cstdint>

// Offers a key press (press) or release to the scripts' key bindings. keyCode: a binding key code
// (27 Escape, 5002 the Control key, ...); modifiers: 1 Option, 2 Command, 4 Shift; character: the
// typed character or 0. Returns whether a bound function consumed the key.
// Interim: no bound function is called before the script bridge exists; a key binding of a running
// script for that key (or any key) consumes it, whatever the modifiers.
bool DeliverKeyEvent(bool press, uint32_t keyCode, uint32_t modifiers, uint32_t character);
