// The edit range of the selection. Relies on document/note_set.h. Main thread.
#include "document/note_edit_range.h"

uint32_t NoteEditRange(float* start, float* end, bool checkEffectNode, const NoteSet* set) {
    (void)checkEffectNode;
    (void)set;
    if (start != nullptr) *start = -1.0f;
    if (end != nullptr) *end = -1.0f;
    return kEditRangeNone;
}
