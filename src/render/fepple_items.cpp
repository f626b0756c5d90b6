// Fepple items (see fepple_items.h).
#include "render/fepple_items.h"

#include "document/note_data.h"

bool FeppleItemHolds(const DLNoteData* noteBody, const DLNoteData* renderBody) {
    if (noteBody == nullptr || noteBody->feppleItem == nullptr) return false;
    return noteBody->feppleItem->renderBody == renderBody;
}

void DLFeppleCutsDeleteAtPlaybackStart(int32_t track) { (void)track; }

void DLFeppleFinishLoopPass(int32_t track, float t0, float t1) {
    (void)track;
    (void)t0;
    (void)t1;
}
