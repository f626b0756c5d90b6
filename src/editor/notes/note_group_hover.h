// Which note group lies under the pointer, for the editor's hover state: the group whose label band
// is hit, and which part of the band, and the boundary between two adjacent groups. Relies on
// document/notes/note_group_display.h. Main thread.
#pragma once

#include <cstdint>

// Parts of the hovered group's band under the pointer (set with HoverGroup, editor/drag/press_state.h).
extern uint8_t HoverGroupStartEdge;  // the left edge: dragging moves the group's start
extern uint8_t HoverGroupEndEdge;    // the right edge
extern uint8_t HoverGroupBody;       // the handle
extern uint8_t HoverGroupLabel;      // the top band that folds

// Sets HoverGroup to the group whose label band lies under the pointer at (time, pitch) (0 none) and
// the four part flags from NoteGroupHitTest.
void NoteGroupHoverTest(float time, float pitch);

// Looks for two visible boxed groups of the current track that meet at time (one ending, one starting
// within tolerance seconds) and span pitch; their ids go to *first (the one ending) and *second.
// Returns 1 when both were found, else 0.
uint32_t NoteGroupJoinHoverTest(uint32_t* first, uint32_t* second, float time, float pitch, float tolerance);
