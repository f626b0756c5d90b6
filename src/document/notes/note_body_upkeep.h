// Small upkeep operations on note bodies after edits: scaling a body's formant track and copying a run
// of frames from one note's body into another's. Relies on document/notes/note_data.h and
// document/notes/note_record.h. Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// Divides every value of the body's formant array by divisor. Nothing for a null body, a divisor of 1
// (or 0), a percussion body, a body without frames or without a formant array.
void NoteDataScaleFormant(DLNoteData* body, float divisor);

// Copies the frames of the source part's body into the target part's body: target frame t (absolute,
// first <= t < end, clipped to the target's frames) takes source frame fromFrame + (t - first) - its
// fundamental, formant and, for every layer both bodies have, amplitude, frequency, phase pair and pan;
// layers the source lacks and frames past the source's end are cleared. Parts other than 0, missing
// bodies and bodies of different percussion state change nothing.
void NoteCopyFramesFromNote(DLNote* target, uint32_t targetPart, const DLNote* source, uint32_t sourcePart,
                            int32_t first, int32_t end, int32_t fromFrame);
