// Straight notes in the editing view (see straight_notes_view.h). Main thread.
#include "editor/straight_notes_view.h"

#include "editor/view_pointer_state.h"

bool StraightNotesOption = false;

bool StraightNotesActive() { return StraightNotesOption || ViewZoomX < kStraightNotesZoomLimit; }
