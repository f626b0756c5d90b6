// The selection's extent, its kept copies and the hand drag (see selection_bounds_and_copies.h).
// Main thread.
#include "editor/notes/selection_bounds_and_copies.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/view/editor_client_rect.h"
#include "editor/editor_state_routines.h"
#include "editor/pointer_hover.h"
#include "platform/pointer_cursors.h"
#include "platform/window_changes.h"

// Keeps one copy of the selection's note indexes and one of its time range, and steers the pointer
// during the hand drag. The two copies are independent: indexes go back through
// RestoreSelectionIndexes, while the time range is only stored here for others to read.
float SavedTimeSelection[2] = {-1.0f, -1.0f};

namespace {

// The hand drag keeps the pointer this far inside the editing area.
constexpr int32_t kHandInset = 2;

std::vector<uint32_t> savedIndexes;
// Kept apart from the vector so that a saved empty selection can be told from no copy at all;
// restoring the former empties the selection.
bool indexesSaved = false;

}  // namespace

void SaveSelectionIndexes(bool keep) {
    savedIndexes.clear();
    indexesSaved = keep && NoteSelectionSet != nullptr;
    if (indexesSaved) savedIndexes.assign(NoteSelectionSet->indexes, NoteSelectionSet->indexes + NoteSelectionSet->count);
}

void RestoreSelectionIndexes() {
    NoteSet* selection = NoteSelectionSet;
    if (!indexesSaved || selection == nullptr) return;
    // Room is made before anything is written, so a failed growth leaves the selection as it was.
    // The kept copy is not used up and can be restored again.
    if (selection->capacity < savedIndexes.size() && NoteSetGrow(selection, static_cast<uint32_t>(savedIndexes.size())) == 0) {
        return;
    }
    std::copy(savedIndexes.begin(), savedIndexes.end(), selection->indexes);
    selection->count = static_cast<uint32_t>(savedIndexes.size());
}

void SaveTimeSelection(bool keep) {
    const NoteSet* selection = NoteSelectionSet;
    const bool kept = keep && selection != nullptr;
    SavedTimeSelection[0] = kept ? selection->start : -1.0f;
    SavedTimeSelection[1] = kept ? selection->end : -1.0f;
}

void HandDragMove() {
    SetCursor(GetHandCursor());
    XYPoint pointer{};
    GetMouse(&pointer);
    Rect32 area{};
    EditorClientRect(&area, 1);
    // std::clamp needs its upper limit not to be below the lower one. For an area from 100 to 103
    // the limits would be 102 and 101; the inner max makes both 102.
    pointer.x = std::clamp(pointer.x, area.left + kHandInset, std::max(area.left + kHandInset, area.right - kHandInset));
    pointer.y = std::clamp(pointer.y, area.top + kHandInset, std::max(area.top + kHandInset, area.bottom - kHandInset));
    // Point takes the vertical coordinate first.
    SetMousePosition(Point{static_cast<int16_t>(pointer.y), static_cast<int16_t>(pointer.x)});
}

void HandDragEnd() {
    ClearTransientCursor();
    HandDragActive = 0;
}
