// The solo byte of each track slot: while some track is soloed, playback mixes only the soloed tracks.
// Written by the main thread; read without a lock by the mixer on the playback thread.
#pragma once

#include <cstdint>

#include "document/tracks/track_table.h"

// One byte per slot of DLTracks; a track is soloed when its byte is not 0. The track table moves each
// byte with its record wherever it moves DLTrackMarks, and clears it for a new or freed slot.
extern uint8_t DLTrackSolo[kMaxTracks];

// True when a counted slot in use has its solo byte set.
bool DLAnyTrackSolo();
