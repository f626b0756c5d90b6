// Emptying the FepList and resizing its entry array (see storage/fep_list.h); the array's memory and
// its entries' starting values are document/feps/fep_list_array.h's. Relies on storage/fep_list_locks.h
// (FepListReset takes the documents lock) and document/selection/selection.h (the editor's note indexes).
// Main thread.
#include "storage/fep_list.h"

#include <cassert>

#include "document/feps/previous_fep.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "storage/fep_list_locks.h"

void FepListReset() {
    FepListFreeEntries();

    LockDocuments(kWaitForever);
    DLCurrentTrack = -1;
    CurrentNoteIndex = -1;
    SecondNoteIndex = -1;
    UnlockDocuments();
    PreviousFep = -1;
    PreviousFepCut = -1;
    assert(FepListIsValid());
}

bool FepListResize() {
    if (FepListCount == 0) {
        FepListReset();
        return true;
    }
    return FepListReallocate();
}
