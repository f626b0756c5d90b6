// Hooks of bar-line detection (see rhythm_hooks.h).
#include "recognition/rhythm_hooks.h"

#include "platform/required_hook.h"

namespace {

// Keeps the one installed set of hooks and forwards each call through it, after RequiredHook has
// checked that call's pointer. Installing replaces all three pointers together; the returned set
// lets a caller put the former ones back.
RhythmHooks InstalledHooks;

}  // namespace

RhythmHooks SetRhythmHooks(RhythmHooks hooks) {
    const RhythmHooks previous = InstalledHooks;
    InstalledHooks = hooks;
    return previous;
}

void RhythmLockDocuments() {
    RequiredHook(InstalledHooks.lockDocuments, "RhythmHooks.lockDocuments")();
}

void RhythmUnlockDocuments() {
    RequiredHook(InstalledHooks.unlockDocuments, "RhythmHooks.unlockDocuments")();
}

MetreGrouping RhythmMetreGrouping(uint32_t numerator, uint32_t denominator) {
    return RequiredHook(InstalledHooks.metreGrouping, "RhythmHooks.metreGrouping")(numerator, denominator);
}
