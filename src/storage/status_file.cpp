// The status file's values that other subsystems read: the default value slots of new Feps, and the
// values the file carries for its own layout. Written by the options and the status-file reader on the
// main thread.
// See storage/status_file.h.
#include "storage/status_file.h"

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

SessionStatusCarried StatusCarried = {2, {1, 0, 0, 1}, {0, 0}, 0, {0, 0}, {0, 0, 0, 0}, 0};

void ResetSessionStatusCarried() {
    StatusCarried = SessionStatusCarried{2, {1, 0, 0, 1}, {0, 0}, 0, {0, 0}, {0, 0, 0, 0}, 0};
}
