// Moving a FepList entry to another position, with the indexes that name entries following it.
// Relies on storage/fep_list.h and storage/fep_list_locks.h. Takes FepListMutex; main thread.
#pragma once

#include <cstdint>

// Moves entry from (-1 = CurrentFep) to position to, held to 0 .. count - 1; nothing when they are
// equal or from is invalid. The entries in between shift one place toward from; CurrentFep and
// PreviousFep follow the entry they name. reveal marks the moved entry for the FepList panel
// (FepMarkModified). The first argument is ignored.
// Interim: the loop area's entry index is not followed (the loop area is not built yet).
void FepListMoveFep(int32_t ignored, int32_t to, int32_t from, int32_t reveal);
