// The editing view's state around the selection: the selection-rectangle drag, the range-selection
// flag and the highlight hooks that group and layer-group changes call. The selection code reads and
// clears these; the view sets them. Main thread.
#pragma once

// Set while the user drags a selection rectangle; the selection is then not reordered.
// Interim: a plain flag; the rectangle drag that sets it comes with the editing view.
extern bool SelectionDragActive;

// The view's range-selection flag; clearing the selection with its range collapsed clears it.
// Interim: a plain flag; the range-selection tool that sets it comes with the editing view.
extern bool ViewRangeSelectionFlag;

// Hooks called after group and layer-group selection changes. They do nothing: the view redraws its
// group highlights from the model on every frame.
void GroupHighlightRefreshStub();
void LayerGroupHighlightRefreshStub();
