// The editing view's bar selection and time-selection flags: the bar lines the user picked in the
// ruler and the four flags of a time selection (the first is set while one is being made). Undo steps
// store and restore them with the view. Main thread.
#pragma once

#include <cstdint>

// Most bars that can be selected at once (a track has at most this many bar lines).
constexpr uint32_t kMaxSelectedBars = 3072;

// Interim: plain values until the ruler's bar selection is built; tests and the view set them.
extern uint32_t ViewSelectedBars[kMaxSelectedBars];  // bar indexes, ViewSelectedBarCount in use
extern uint32_t ViewSelectedBarCount;
extern uint8_t TimeSelectionFlags[4];
