// FepCut records: initialising a new cut. Relies on storage/fep_list.h (the id counter), the name
// tests of storage/fep_name_kinds.h (built-in palettes keep no history for their cuts),
// storage/status_file.h (default value slots) and storage/undo_store.h. Main thread.
// See document/fep_cuts.h.
#include "document/fep_cuts.h"

#include <cstdlib>
#include <cstring>

#include "storage/fep_list.h"
#include "storage/fep_name_kinds.h"
#include "storage/undo_store.h"

void FepCutEntryInit(FepCutEntry* cut, int32_t entryIndex) {
    if (cut == nullptr) {
        return;
    }
    memset(static_cast<void*>(cut), 0, sizeof(FepCutEntry));
    cut->track = -1;
    cut->fepId = TakeNextFepId();
    cut->selStart = -1.0f;
    cut->selEnd = -1.0f;
    cut->viewScale = 4.0f;
    memcpy(cut->values, DefaultFepValueSlots, sizeof(cut->values));
    cut->undoWord = -1;
    cut->scriptFirstNote = -1;
    cut->recordedBarCount = -1;
    // The FepCuts of a built-in palette are sounds, not edited documents: they keep no history.
    if (!FepListIsBuiltInPalette(entryIndex, nullptr, false)) {
        cut->undo = static_cast<FepUndoHistory*>(calloc(1, sizeof(FepUndoHistory)));
    }
}
