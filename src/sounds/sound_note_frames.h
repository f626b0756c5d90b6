// Fitting the frames of a sound note's body to the note's time span: when such a note is stretched its
// body is not re-timed but gets as many frames as the new span holds; added frames hold the sound's full
// level (4000) on the sound's one layer and repeat the first frame's pitch and frequencies. Relies on
// document/notes/note_data.h, document/harmonics/harmonic_layout.h (the layout rebuild) and render/effects/
// note_time_effects.h (the re-timing). Main thread, under the caller's edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// The level of a sound note's layer that stands for the sound at full level.
constexpr uint16_t kSoundNoteFullLevel = 4000;

// Gives the note's body N = max(1, round((end - start) / step)) frames (its script times): when N differs
// from its frame count the layout is rebuilt for N frames; frames that remain keep their values; added
// frames get amplitude 0, except the first layer of harmonic 0 of a sound note (body flag 0x0800), which
// gets kSoundNoteFullLevel, and every layer's frequency, the pitch and the formant repeat their first
// frame's. Then the note's end becomes start + N x step and the note is re-timed after its time effects
// (track -1 = current). Returns 1; 0 for a null note, a note without body or without frames, a step that
// is not positive, or when memory fails (the body is then emptied by the rebuild).
int32_t DLResizeSoundNote(DLNote* note, int32_t track, float step);
