// The reveal mark of a Fep or FepCut: the FepList panel scrolls to a marked document at its next build
// and clears the mark. Used when a document is made current, added again or moved. Main thread.
#pragma once

#include <cstdint>

// Sets the reveal mark (flag 0x40) of FepCut cutNumber - 1 of the entry (-1 = CurrentFep), or of the
// entry itself when cutNumber is 0, above the cut count, or -1 while the entry shows itself (-1 means
// the entry's current cut number). Then requests a panel refresh. Nothing for a missing entry.
void FepMarkModified(int32_t entryIndex, int32_t cutNumber);
