// Whether the editing view draws notes as straight bars instead of cached note images: the View menu's
// straight-notes option, or a horizontal zoom too small for images. Relies on
// editor/view_pointer_state.h for the zoom. Main thread.
#pragma once

// The straight-notes view option ("MENUBAR_VIEW_STRAIGHTNOTES"); off at start.
// Interim: the View menu command that toggles it comes with the editing view's menus.
extern bool StraightNotesOption;

// Below this horizontal zoom (ViewZoomX) notes are drawn straight.
constexpr float kStraightNotesZoomLimit = 1.7391305f;

// True when the straight-notes option is on or ViewZoomX is below kStraightNotesZoomLimit; the
// note image cache is then not used.
bool StraightNotesActive();
