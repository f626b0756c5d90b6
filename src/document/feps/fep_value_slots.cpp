// The default value slots of new Feps and FepCuts and their factory reset. Main thread.
// See document/feps/fep_value_slots.h.
#include "document/feps/fep_value_slots.h"

namespace {

// The one slot that starts disabled.
constexpr int kDisabledDefaultSlot = 6;

}  // namespace

FepValueSlot DefaultFepValueSlots[kFepValueSlotCount] = {
    {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 0},
    {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1},
};

void ResetDefaultFepValueSlots() {
    for (int slot = 0; slot < kFepValueSlotCount; ++slot) {
        DefaultFepValueSlots[slot].value = 1.0f;
        DefaultFepValueSlots[slot].enabled = slot == kDisabledDefaultSlot ? 0 : 1;
    }
}
