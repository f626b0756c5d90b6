// The vertical band a note occupies on screen, for the hover test and the modifier handling: the rows
// (counted down from the view's top) between which the note is drawn over a time span, from its pitch
// curve, its percussion harmonics or its straight bar, widened by its layer's note height. Also the
// rows of a percussion component. Relies on the pitch axis (editor/view/pitch_axis_layout.h) and the current
// track's layers. Main thread, with the edit lock held by the caller.
#pragma once

#include <cstdint>

#include "editor/view/pitch_axis_layout.h"

struct DLNote;
struct DLNoteData;

// For a percussion body with at least one harmonic, the rows of its harmonic band (lower is the larger
// row), from the pitch column cache (takes NoteImageCacheMutex); false for other bodies.
bool PercussionNoteBand(const DLNoteData* body, const PitchAxis& axis, int32_t* lower, int32_t* upper);

// The rows of the note's band over the part of the note between t0 and t1 (seconds, limited to the
// note); lower is the larger row number. In edit mode 64 a pitched body gives no band (the rows are left
// as they were). A pitched note with an image takes its frequencies from the image (its pitch as its
// effects move it), else from the body's pitch frames. Takes NoteImageCacheMutex. slot is 0.
void NoteVerticalBand(const DLNote* note, int32_t slot, int32_t* lower, int32_t* upper, const PitchAxis& axis,
                      float t0, float t1);
