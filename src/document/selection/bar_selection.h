// The editing view's bar selection and time-selection flags: the bar lines the user picked (the press
// handler selects the hovered bar line; most selection changes empty the list) and the four flags of a
// time selection (the first is set while one is being made). The edit range and the playback range of
// the selection read the picked bar lines; undo steps store and restore them with the view. Main thread.
#pragma once

#include <cstdint>

// Most bars that can be selected at once (a track has at most this many bar lines).
constexpr uint32_t kMaxSelectedBars = 3072;

extern uint32_t ViewSelectedBars[kMaxSelectedBars];  // bar indexes, ViewSelectedBarCount in use
extern uint32_t ViewSelectedBarCount;
extern uint8_t TimeSelectionFlags[4];

// Whether bar line `bar` is in ViewSelectedBars; position (may be null) gets its place in the list.
bool BarLineIsSelected(uint32_t bar, uint32_t* position);

// The time (seconds) of the bar line picked last, on the current track; negative when none is picked.
float LastSelectedBarTime();

// Empties the list of picked bar lines.
void ClearSelectedBars();
