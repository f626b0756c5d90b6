// The mean pan of a note over a range of its frames, as the script mixing and panning calls read it:
// from the note's own body, or from the working copy of a multi-edit of that note.
// Relies on document/notes/body_measurements.h and document/selection/script_note_edits.h. Reads only; main thread,
// inside a script call or under the edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// NoteMeanPanOverFrames of the note's body over [startFrame, endFrame] (body frame numbers, both
// included; -1 = not given, see body_measurements.h), or, with useCopy, of the multi-edit's working
// copy when an unpaused multi-edit stands for this note's body. harmonicMask (48 bytes or null) does not
// narrow the mean; layer -1 takes every layer. Returns the pan -32767..32767; 0 for a null note, a note
// without a body, an empty range, or a layer >= 0 without a mask.
int32_t DLNoteMeanPan(const DLNote* note, int32_t startFrame, int32_t endFrame, const uint8_t* harmonicMask,
                      int32_t layer, bool useCopy);
