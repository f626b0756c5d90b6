// The selected time range of the current Fep or FepCut: the range the transport loops over and the
// video window plays. Stored in the entry (or cut) so that it comes back when the Fep is shown again.
// Reading it is document/feps/fep_selected_range.h's (included here for the callers of both). Main thread.
#pragma once

#include "document/feps/fep_selected_range.h"

// Stores start and end as the current cut's or Fep's selected range (nothing without a current
// entry). For the Fep itself, with playVideo, start + 0.001 < end, end >= 0 and a source copy, the
// video window loops the range. When end > 0 and the selection's time range (NoteSelectionSet's start
// and end) lies wholly outside [start, end], the pointer moves to start. The range also becomes the
// current track's selected time range, and when the playing track belongs to the current entry the
// playback end becomes end x 100 (the track's duration x 100 when end < 0).
void SetCurrentFepTimeRange(float start, float end, bool playVideo);

// Clears a set range (end >= 0) to -1, -1; otherwise, when the selection's time range is longer than
// 0.001 s, sets the range to it with its end limited to the track's duration. Then refreshes the
// transport.
void ToggleCurrentFepTimeRange();
