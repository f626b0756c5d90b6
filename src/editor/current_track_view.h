// Which loaded track the stacked editing view shows and edits: switching it makes the track current
// and drops the selection of the track left. Relies on document/track_table.h, document/selection.h and
// editor/bar_selection.h. Main thread.
#pragma once

#include <cstdint>

// Makes the loaded track (0..DLNumTracks-1) current in the view; flag is reserved (0). The selection
// and the selected bar lines are cleared. Returns false for a track that is not loaded, changing
// nothing.
// Interim: the view's own refusals (an armed input layer, a running main playback) and its stacked
// layout are not built.
bool SetCurrentTrackView(int32_t track, int32_t flag);
