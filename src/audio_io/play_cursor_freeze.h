// Whether the play cursor is held where it stands while a playback winds down: the frame then keeps
// PlayCursorTime as it is. Main thread.
#pragma once

#include <cstdint>

// 1 while the play cursor is frozen; 0 at start.
// Interim: nothing sets it yet; the transport's stop-soon and start are to set and clear it.
extern uint8_t PlayCursorFrozen;
