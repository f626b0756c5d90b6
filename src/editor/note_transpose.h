// Transposing a note: its pitch, frequency, per-frame pitches and harmonic frequencies shifted by a
// number of semitones, kept inside the pitch axis's whole range. Relies on document/note_record.h,
// document/note_data.h and editor/view_ranges.h (FullPitchRange). Main thread, under the caller's edit
// lock.
#pragma once

#include <cstdint>

// Shifts note noteIndex of list 0 of the track (-1 = current) by semitones: nothing for a missing
// note, a note without body, a percussion note or a shift below 0.01 semitone; a shift that would take
// the pitch outside FullPitchRange is limited to reach its edge. The note's pitch and frequency, the
// body's per-frame pitches and every harmonic frequency follow; with formants the formants follow
// too. The reserved arguments are not looked at (callers pass 0, 0, 0, 0, 1, 0).
// Interim: the frame window is always the whole note, and re-render only marks the body's rendering
// for refresh.
void TransposeNote(int32_t track, uint32_t noteIndex, int32_t reserved1, int32_t reserved2, int32_t reserved3,
                   int32_t reserved4, int32_t reserved5, int32_t reserved6, int32_t fromFrame, int32_t toFrame,
                   bool reRender, bool formants, float semitones);
