// The per-document value slots: each Fep and FepCut carries fourteen of them, copied from the defaults
// below when the Fep or FepCut is made. Their meanings belong to the code that reads them; the FepList,
// the FepCuts and the status file (storage/status_file.h keeps the user's defaults from one run to the
// next) only copy, store and restore them. Main thread (the options and the status-file reader change
// the defaults; readers on any thread only read).
#pragma once

#include <cstdint>

constexpr int kFepValueSlotCount = 14;

struct FepValueSlot {
    float value;
    uint8_t enabled;  // 0 or 1
};

// The slots a new Fep or FepCut starts with; the status file keeps the user's values.
extern FepValueSlot DefaultFepValueSlots[kFepValueSlotCount];

// Puts the factory defaults into DefaultFepValueSlots: every slot enabled with value 1.0, except
// slot 6, which is disabled (value 1.0).
void ResetDefaultFepValueSlots();
