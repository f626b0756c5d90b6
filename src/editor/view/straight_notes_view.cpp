// Straight notes in the editing view (see straight_notes_view.h). Main thread.
#include "editor/view/straight_notes_view.h"

#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"

bool StraightNotesActive() { return StraightNotes != 0 || ViewZoomX < kStraightNotesZoomLimit; }
