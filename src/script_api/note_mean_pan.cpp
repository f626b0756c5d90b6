// The mean pan of a note (see note_mean_pan.h). Reads only.
#include "script_api/note_mean_pan.h"

#include "document/notes/body_measurements.h"
#include "document/notes/note_record.h"
#include "document/selection/script_note_edits.h"

// Picks the note's own body or the one NoteEditCopyIfShared returns and passes it on with the
// other arguments unchanged; a null note answers 0 before either is read.
int32_t DLNoteMeanPan(const DLNote* note, int32_t startFrame, int32_t endFrame, const uint8_t* harmonicMask,
                      int32_t layer, bool useCopy) {
    if (note == nullptr) return 0;
    const DLNoteData* body = useCopy ? NoteEditCopyIfShared(note) : note->part.body;
    return NoteMeanPanOverFrames(body, startFrame, endFrame, harmonicMask, layer);
}
