// Moving a FepList entry to another position, with the indexes that name entries following it.
// Relies on document/feps/fep_list_table.h and document/feps/fep_list_mutexes.h. Takes FepListMutex; main thread.
#pragma once

#include <cstdint>

// Moves entry from (-1 = CurrentFep) to position to, held to 0 .. count - 1; nothing when they are
// equal or from is invalid. The entries in between shift one place toward from; CurrentFep and
// PreviousFep and LoopAreaFep follow the entry they name. reveal marks the moved entry for the FepList
// panel (FepMarkModified). The first argument is ignored.
void FepListMoveFep(int32_t ignored, int32_t to, int32_t from, int32_t reveal);

// The FepList index of the Fep the editor's loop area is bound to; -1 none. The editor sets it; moves
// and room-making of the FepList keep it naming its entry and never unload it. Main thread.
extern int32_t LoopAreaFep;
