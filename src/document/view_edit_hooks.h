// What the editing view is told after a document edit that it did not start itself: its pending
// scroll request is dropped (the edit moved the times it was about to scroll to) and the edits-done
// hook runs. Main thread.
#pragma once

// Set when the view has a scroll waiting for its next frame; false at start.
extern bool ViewScrollRequestPending;

// Clears ViewScrollRequestPending.
void ClearScrollRequest();

// Called after document edits; an empty hook kept so that every edit passes one place.
void EditsDoneHookStub();
