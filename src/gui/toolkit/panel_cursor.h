// The pointer cursor the docked side panels ask for, from their hover flags and the drag in progress
// (gui/toolkit/panel_drag_record.h): the editing view's cursor choice asks the panels first. Main task.
#pragma once

// The cursor the panels ask for: left-right over a slot handle, a slider's knob or while dragging either,
// up-down over a divider or while dragging one. True when the panels set one. Takes the side-panel mutex.
bool PanelsSetCursor();
