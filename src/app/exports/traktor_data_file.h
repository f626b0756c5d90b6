// The data file "%s.traktor" that Traktor leaves beside the source of a track it hands over, naming
// itself: read into the Fep's FepList entry (app/exports/hand_over_entry.h), then deleted, and the
// progress file (media/traktor_progress.h) set to 0. Main thread.
#pragma once

#include <cstdint>

// Reads the data file of the entry's (a FepList index) source: lines ended by CR LF, "N:" giving the
// workstation's application name (at most 63 characters) and "I:" its desktop-entry id (at most 159),
// any other line ignored; then deletes the data file and writes progress 0. 1 when read; 0 for an
// index outside the FepList or when there is no data file (nothing changes), and 0 after "Could not
// open Traktor data file. ..." when it cannot be opened (the name and id are cleared first).
int32_t TraktorDataRead(int32_t fep);
