// Transposing a note: its pitch, frequency, per-frame pitches and harmonic frequencies shifted by a
// number of semitones over the whole body or a window of its frames, kept inside the pitch axis's whole
// range. Relies on document/notes/note_record.h, document/notes/note_data.h and document/view_ranges.h
// (FullPitchRange). Main thread, under the caller's edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Multiplies the body's per-frame pitch (and formants, when asked) and, for each harmonic, the per-frame
// frequencies of all its layers by 2^(semitones / 12) over the frames [first, end) counted from the
// body's first frame (end -1 = the body's own end). Nothing for a null body.
void NoteBodyScalePitch(DLNoteData* body, int32_t first, int32_t end, float semitones, bool formants);

// Shifts note noteIndex of list 0 of the track (-1 = current) by semitones over the frames [fromFrame,
// toFrame) (-1, -1 = the whole body): nothing for a missing note, a note without body, a percussion note
// or a shift below 0.01 semitone. A shift that would take the pitch below FullPitchRange's low pitch
// becomes min(0, -floor(pitch - low)), above its high pitch max(0, floor(high - pitch)), so the note
// moves by whole semitones up to the edge; nothing when that leaves less than 0.01. A whole-body shift
// moves the note's pitch and frequency (440 Hz reference); after a partial one the note's summary is
// taken again from its body (NoteRefreshPartSummary: the representative frequency and the unrounded
// pitch of it). With reRender the body's re-render flag (16) is set; with formants the formants follow
// the pitch. startJoin and endJoin (the current track only; the start mark only
// when the window starts at the body's first frame, the end mark only when it reaches its end): the
// pitch joins with the unselected neighbours the note was joined to are smoothed. The reserved
// arguments are not looked at (callers pass 0, 0, 1, 0). The body keeps its timing and its harmonic
// amplitudes: a transposition neither stretches nor resamples it.
void TransposeNote(int32_t track, uint32_t noteIndex, int32_t startJoin, int32_t endJoin, int32_t reserved3,
                   int32_t reserved4, int32_t reserved5, int32_t reserved6, int32_t fromFrame, int32_t toFrame,
                   bool reRender, bool formants, float semitones);
