// Whether a FepCut, or the FepCut that owns a track, is a Fepple: a cut of kind 8 that holds one loop
// pass as it sounded (render/fepple_cuts.h makes, keeps and drops them). The kind lives in the cut's
// flags (kFepCutKindFepple, document/fep_cuts.h). Main thread, or with FepListMutex held.
#pragma once

#include <cstdint>

// False for negative or bad indexes; true when the cut's kind bits (flags & 0x18) are 8.
bool FepCutIsFepple(int32_t fep, int32_t cut);

// True when the track (-1 = current) belongs to a FepCut that FepCutIsFepple takes for a Fepple.
bool FepIsFeppleCut(int32_t track);
