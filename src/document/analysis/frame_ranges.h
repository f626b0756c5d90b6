// Changing the frames of a note body rather than its harmonic layout: shrinking the frame count in
// place, deleting a run of frames, joining a later body onto an earlier one (analysis continuing a note
// across block boundaries, live input extending a note), resampling strongly stretched notes to more
// frames at the end of a stretch drag, and halving the frames of a track's notes.
// Relies on document/notes/note_data.h, document/harmonics/harmonic_layout.h, document/harmonics/harmonic_phases.h and the
// analysis block length of document/analysis/analysis_frames.h. Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Shrinks the body's frame stride from F = end - first to newFrames (below F): every layer of every
// harmonic keeps its first newFrames amplitudes, phase pairs and pans and its first PF' frequencies
// (PF' = newFrames, or min(1, newFrames) for percussion), packed in the stores as a body made with
// newFrames frames would hold them. Pitch arrays, first and end are not touched:
// the caller sets end = first + newFrames. Nothing for a null body or newFrames outside 0 .. F - 1.
void NoteDataRestrideFrames(DLNoteData* body, int32_t newFrames);

// Deletes n = min(end - frame, count) frames starting at the absolute frame `frame`: later frames move
// down, the stride shrinks to F - n, then first grows by n when the run started at the first frame,
// else end shrinks by n. Nothing for a null body, a frame outside [first, end) or a count below 1.
void NoteDataDeleteFrames(DLNoteData* body, int32_t frame, int32_t count);

// Merges the later-starting of two bodies on one frame grid (E, the one with the smaller first frame,
// a on a tie) with the other (L) into E, and destroys L's contents (DLNoteDataDestroy; the caller
// deletes its record and the note that owned it). When L ends within E, E is unchanged. Otherwise E
// grows to L's end: up to the seam s = max(E.end - B / 2, min(L.first, E.end)) E keeps its frames
// (B = DLBlockFrames), frames between E's old end and L's first are silent at E's last non-zero
// fundamental, and from max(s, L.first) on the frames are L's. Returns 1, or 0 when E cannot be rebuilt
// (E is then emptied and L destroyed as well). Either body null: 0, nothing changes.
int NoteDataJoin(DLNoteData* a, DLNoteData* b);

// At the end of a stretch drag: every selected note with a pitched body (flags 0x80 and 0x800 clear)
// placed over more than 1.5 times its body's length is resampled to k = trunc(ratio + 0.5001) times its
// frames, interpolating fundamental, formant, amplitudes and frequencies, with the time step divided by
// k and the phases rebuilt. A note whose body cannot be rebuilt is skipped. When any note changed, the
// note image cache is emptied. Main thread; takes the edit lock.
void SelectionUpsampleStretchedNotes();

// Halves the frames of every pitched note of the track (-1 = current) whose stretch ratio exceeds
// 0.501: position j takes the samples of position 2j; the source end moves to half the source length.
// The note image cache is cleared when a note changed. Nothing for an invalid track. Takes the edit lock.
void TrackHalveNoteBodies(int32_t track);
