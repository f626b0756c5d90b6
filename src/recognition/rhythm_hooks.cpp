// Hooks of bar-line detection (see rhythm_hooks.h).
#include "recognition/rhythm_hooks.h"

namespace {

RhythmHooks InstalledHooks;

}  // namespace

RhythmHooks SetRhythmHooks(RhythmHooks hooks) {
    const RhythmHooks previous = InstalledHooks;
    InstalledHooks = hooks;
    return previous;
}

void RhythmLockDocuments() {
    if (InstalledHooks.lockDocuments != nullptr) InstalledHooks.lockDocuments();
}

void RhythmUnlockDocuments() {
    if (InstalledHooks.unlockDocuments != nullptr) InstalledHooks.unlockDocuments();
}

MetreGrouping RhythmMetreGrouping(uint32_t numerator, uint32_t denominator) {
    if (InstalledHooks.metreGrouping == nullptr) return MetreGrouping{0, 0, 0};
    return InstalledHooks.metreGrouping(numerator, denominator);
}

void RhythmRebuildBars() {
    if (InstalledHooks.rebuildBars != nullptr) InstalledHooks.rebuildBars();
}
