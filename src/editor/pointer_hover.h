// The editing view's hover state: what lies under the pointer (time, pitch, the note or group and
// their edges, a join neighbour), kept in process-wide globals that the press handler, the drags, the
// cursor choice, hover help and the frame read; and the editor's part of the pointer-move handler that
// fills them and writes the status readout. The main view's handler (gui/main_view_hover.h) runs it
// after the popup menu, the menu bar and the side panels had the pointer. HoverNote and HoverGroup live
// in editor/drag/press_state.h. Takes DocumentsMutex around the border tests and EditMutex around the
// note test, releasing both on every path. Main thread only.
#pragma once

#include <cstdint>

// The hovered group's edges, body and label band are kept with the group hover tests.
#include "editor/notes/note_group_hover.h"

extern float PointerTime;         // seconds under the pointer, at least 0
extern float PointerPitch;        // unrounded pitch number under the pointer (69 = 440 Hz)
extern int32_t HoverBand;         // harmonic band of a hovered percussion note, -1 none
extern uint32_t HoverPart;        // 0 nothing, 1 a note, 2 a band of a percussion note with harmonics
extern float HoverLoudness;       // loudness of the hovered note at the pointer; -1 when no test ran
extern uint8_t HoverStartEdge;    // the pointer is in the start edge zone of the hovered note
extern uint8_t HoverEndEdge;      // ... in its end edge zone
extern uint8_t HoverNeighbour;    // join mode: a joinable neighbour was found
extern int32_t HoverNeighbourNote;  // that neighbour, -1 none
extern uint32_t HoverGroup2;      // join mode: the second group meeting at the pointer, 0 none
extern int32_t HoverBarLine;      // bar line under the pointer, -1 none
extern uint8_t HoverStartLine;    // the pointer is over the track's start line
extern uint8_t OverInsertionPoint;  // within 7 pixels (24 in join mode) of a zero-length time selection
extern uint8_t HandDragActive;    // the pointing-hand drag runs

// The hover-help timing: when HoverNote last changed to a note (hundredths) with that note's body id,
// and when it last became -1.
extern uint32_t HoverNoteSince;
extern uint32_t HoverNoteBodyId;
extern uint32_t HoverNoteLeftAt;

// True when EditMode is not 64, the selection's time range has its end above its start and no note is
// selected.
bool HasTimeSelectionOnly();

// Clears the note, band, edge, neighbour, group and bar-line hover: something else has the pointer.
void ClearNoteHover();

// Whether the drag running (DragAction) leaves the pointer's hover tested: none, a note move, a note's
// start or end, drag 10, the join, the panel drag and the temporal effect drag. During any other drag a
// pointer move in the main view only follows the pointer's pitch.
bool HoverTestsDrag();

// The two editor parts of a pointer move in the main view (windowType 3) or a menu window: x is the
// pointer's content x (view x plus ViewScrollX in the main view), y its row from the view's top, not
// negative. The first records GUI activity and clears the chord track's hover; in the main view during a
// drag that tests no hover it sets PointerPitch alone and answers false: the move ends there.
bool EditorPointerMoveBegins(int32_t y, int32_t windowType);
// The second, once the side panels left the pointer to the editor: works out the time, pitch, note and
// edges under the pointer and writes the status readout (editor/hover_status_texts.h). Takes
// DocumentsMutex and EditMutex (waiting without time-out) and releases both before it returns.
void EditorPointerMoveEnds(int32_t x, int32_t y, int32_t windowType);

// The editor's part of the main view's exit event: the arrow cursor, GUI activity, no border area
// hovered and no Sound Palette preview.
void EditorPointerLeaves();
