// Stretching a note from a snapshot of its body: in time (the body's time step and frame durations
// scaled by a ratio of the snapshot's) or in pitch (every pitched frame and every harmonic frequency the
// snapshot's times a ratio). The editor's drags recompute a note from the snapshot taken at the press
// at every step, so a stretch never builds on the previous one. Relies on document/notes/note_data.h and
// document/notes/note_record.h. Main thread; the caller holds the edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// What NoteStretch rebuilds.
constexpr uint32_t kNoteStretchTime = 0;
constexpr uint32_t kNoteStretchPitch = 1;

// The body's time step becomes the snapshot's times ratio, and each frame duration of its own step
// array the snapshot's times ratio (when both have one and the frame counts agree). Nothing for a null
// body or snapshot or a ratio not above 0.
void NoteStretchBody(DLNoteData* body, const DLNoteData* snapshot, float ratio);

// Whether the body has the snapshot's layout (frames, pitch frames, harmonics and their layer counts),
// so that its per-frame values can be rebuilt from it.
bool NoteBodyMatchesSnapshot(const DLNoteData* body, const DLNoteData* snapshot);

// Rebuilds the note's body from the snapshot. kNoteStretchTime: the body is stretched by ratio
// (NoteStretchBody). kNoteStretchPitch: each frame whose snapshot pitch is not 0 gets the snapshot
// pitch times ratio, every harmonic frequency of that frame follows, frames of pitch 0 stay 0; nothing
// when the layouts differ. Then the note's summary (frequency, pitch, level) is recomputed from the
// body on the track (-1 = current) and the body marked for re-rendering. False when nothing was done
// (no body, no snapshot, a ratio not above 0 or a layout that differs).
bool NoteStretch(DLNote* note, const DLNoteData* snapshot, float ratio, uint32_t mode, int32_t track);
