// The change and mark flags of FepList entries and FepCuts: "changed since saved" (which the save
// questions read), and the panel marks that select entries for bulk operations.
// FepListSetChanged runs on the main thread; the mark calls take FepListMutex themselves.
#pragma once

#include <cstdint>

// First clears the entry's changed bit. When set is true and the entry's document is loaded: with cut
// -1 sets the entry's changed bit, otherwise sets the changed bit of that cut when it exists.
// Otherwise (set false, or not loaded) clears the changed bit of every cut. Index -1 = CurrentFep.
void FepListSetChanged(int32_t index, bool set, int32_t cut);

// Under FepListMutex sets the marked bit of every entry, or with skipPalettes of every entry that is
// not a built-in palette (loop names counted), then requests a panel refresh.
void FepListMarkEntries(bool skipPalettes);
// Under FepListMutex clears the marked bit of every entry, then requests a panel refresh.
void FepListClearMarks();
