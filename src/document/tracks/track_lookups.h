// Finding tracks of the table by their marks, flags and tags. Relies on document/tracks/track_table.h.
// Reads only. Main thread.
#pragma once

#include <cstdint>

// Index of the first counted track whose DLTrackMarks byte is not 0; -1 when none.
int32_t DLFirstMarkedTrack();

// Index of the first counted track whose flags byte has bit 7 (kTrackFlagLoop) clear; -1 when none.
int32_t DLFirstTrackWithFlagClear();

// Index of the first counted track whose tag equals tag; the tag 65535 finds the first whose tag is 0
// or 65535. -1 when none.
int32_t DLTrackIndexByTag(uint16_t tag);
