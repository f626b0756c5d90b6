// Whether the editing view draws notes as straight bars instead of cached note images: the View menu's
// straight-notes option, or a horizontal zoom too small for images. Relies on editor/view/view_options.h for
// the option and editor/view/view_pointer_state.h for the zoom. Main thread.
#pragma once

// Below this horizontal zoom (ViewZoomX) notes are drawn straight.
constexpr float kStraightNotesZoomLimit = 1.7391305f;

// True when the View menu's straight-notes option (StraightNotes, editor/view/view_options.h) is on or
// ViewZoomX is below kStraightNotesZoomLimit; the note image cache is then not used.
bool StraightNotesActive();
