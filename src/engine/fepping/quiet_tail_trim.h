// Trimming the quiet tail of a note: frames at the end that lie more than 5 dB below the level the
// note reaches just after its onset are dropped, never below the note's minimum length. Relies on
// document/notes/note_body_measurements.h, document/analysis/frame_ranges.h and DLMinTrackFrames
// (engine/analysis/analysis_support.h). Edit lock, then the note image cache mutex.
#pragma once

struct DLNote;

// With F frames and w = trunc(0.05 s / the note's time step + 0.5): skips a = min(F / 2, max(1, w))
// frames, takes the peak energy over the next b = min(F - a, max(1, w)) frames, and moves the end back
// while the frame before it lies more than 5 dB below that peak and the end stays above first + m,
// m = max(DLMinTrackFrames of the pitch at the first frame, a + b). The dropped frames are removed and
// the note's four end times become start + new end x time step. Nothing for a null note or one without
// a body or frames. Current track; the caller holds the edit lock.
void DLNoteTrimQuietTail(DLNote* note);

// Under the edit lock and the note image cache mutex, DLNoteTrimQuietTail on every pitched note of the
// current track; then the whole note image cache is cleared. Nothing without a current track.
void DLRetrimAllNotes();
