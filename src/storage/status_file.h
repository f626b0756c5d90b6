// The status file "Quendal.status" in the shared folder: the application's working state carried from
// one run to the next. For now the default value slots that every new Fep and FepCut copies; the Feps
// folder setting it will also carry lives with the folder getters that read it (platform/folders.h).
// Main thread (the options and the status-file reader change them; readers on any thread only read).
#pragma once

#include <cstdint>

// Per-document value slots: each Fep and FepCut carries fourteen of them. Their meanings belong to the
// code that reads them; the FepList and the status file only copy, store and restore them.
constexpr int kFepValueSlotCount = 14;

struct FepValueSlot {
    float value;
    uint8_t enabled;  // 0 or 1
};

// The slots a new Fep or FepCut starts with.
// Interim: the defaults only; the status file that stores the user's values does not exist yet.
extern FepValueSlot DefaultFepValueSlots[kFepValueSlotCount];

// Puts the factory defaults into DefaultFepValueSlots: every slot enabled with value 1.0, except
// slot 6, which is disabled (value 1.0).
void ResetDefaultFepValueSlots();
