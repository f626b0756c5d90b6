// A new empty track for a new document: appended to the track table and made current. Relies on
// document/track_table.h. Main thread.
#pragma once

#include <cstdint>

// Appends a new empty track (one note list, the default name) and makes it the current track (the
// editor's current and second note indexes become -1). position: -1 appends at DLNumTracks; the other
// arguments are reserved (0). Returns false after showing "MGS_DLMaxTracksReached" when 767 or more
// tracks exist, or when the table refuses the track.
// Interim: no undo step of the previous state is stored and the name carries no running number.
bool DLCreateEmptyTrack(int32_t position, int32_t reserved1, int32_t reserved2, int32_t reserved3);
