// The note-group hover tests (see note_group_hover.h). Main thread.
#include "editor/notes/note_group_hover.h"

#include "document/notes/note_group_display.h"
#include "editor/drag/press_state.h"

// Keeps the hover state that a later press reads: one hit test names the group under the pointer
// and says which part of its band was hit. The join test stores nothing here and only passes its
// answer back.
uint8_t HoverGroupStartEdge = 0;
uint8_t HoverGroupEndEdge = 0;
uint8_t HoverGroupBody = 0;
uint8_t HoverGroupLabel = 0;

void NoteGroupHoverTest(float time, float pitch) {
    bool left = false;
    bool right = false;
    bool handle = false;
    bool top = false;
    // The locals start false, so a part the hit test does not report reads as 0 instead of keeping
    // the last hover's value.
    HoverGroup = NoteGroupHitTest(&left, &right, &handle, &top, time, pitch);
    HoverGroupStartEdge = left ? 1 : 0;
    HoverGroupEndEdge = right ? 1 : 0;
    HoverGroupBody = handle ? 1 : 0;
    HoverGroupLabel = top ? 1 : 0;
}

uint32_t NoteGroupJoinHoverTest(uint32_t* first, uint32_t* second, float time, float pitch, float tolerance) {
    return NoteGroupEdgeHitTest(first, second, time, pitch, tolerance) ? 1 : 0;
}
