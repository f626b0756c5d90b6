// Whether a FepCut, or the FepCut that owns a track, is a Fepple: a cut of kind 8 that holds one loop
// pass as it sounded (render/fepple_cuts.h makes and drops them), the Fepple bits of the cut's flags, and
// keeping a Fepple the user chose. The kind lives in the cut's flags (kFepCutKindFepple,
// document/feps/fep_cuts.h). Main thread, or with FepListMutex held.
#pragma once

#include <cstdint>

// Bits of FepCutEntry::flags a Fepple uses beside its kind (kFepCutKindFepple in document/feps/fep_cuts.h).
constexpr uint16_t kFepCutFeppleKept = 0x10;     // kept by the user: its kind bits read 24, no Fepple
constexpr uint16_t kFepCutFeppleAtWrap = 0x20;   // made at a loop wrap, cleared when the pass ends

// False for negative or bad indexes; true when the cut's kind bits (flags & 0x18) are 8.
bool FepCutIsFepple(int32_t fep, int32_t cut);

// True when the track (-1 = current) belongs to a FepCut that FepCutIsFepple takes for a Fepple.
bool FepIsFeppleCut(int32_t track);

// Keeps a Fepple cut that is neither kept nor made at a wrap (flags & 56 = 8): its name is cut to 123
// characters and stored again (FepCutAssignName), the kept flag is set, the FepList saved and the Fep's
// track marked changed. Nothing for any other cut or a bad index.
void DLKeepFepple(int32_t fep, int32_t cut);
