// Whether the play cursor is held where it stands while a playback winds down: the frame then keeps
// PlayCursorTime as it is. Main thread.
#pragma once

#include <cstdint>

// 1 while the play cursor is frozen; 0 at start.
// DLStopPlaybackSoon sets it (the cursor stays where the stop was asked for); DLStartPlayback clears it.
extern uint8_t PlayCursorFrozen;
