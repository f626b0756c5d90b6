// The note-level features instrument recognition scores against each instrument type's bounds, and
// the inharmonicity expected of a note at a given pitch. Relies on document/notes/note_data.h and
// document/notes/note_body_measurements.h. Pure reads of a note body; any thread, no locks (recognition
// workers read bodies the edit lock does not guard while they run).
#pragma once

#include <cstdint>

struct DLNoteData;

// The inharmonicity coefficient expected at fundamental f (Hz): 0 below 90 Hz, else
// (f - 90)^2 x 0.000004.
float ExpectedInharmonicity(float f);

// The attack ratio: the peak three-frame mean energy within the first third of the note (at most
// 0.3 s) over the largest three-frame mean after it (from 0.3 s after the peak or half way to the
// end), at most 4; 0 when the peak is 0.
float NoteAttackRatio(const DLNoteData* body);

// The vibrato depth in semitones: half the largest swing of the recorded half cycles of the runs of
// regular pitch swings (three or more half cycles, each at most 0.2 s and at least about 0.1 semitone);
// 0 when there is none.
float NoteVibratoDepth(const DLNoteData* body);

// The pitch spread in semitones: the smallest range of three-frame mean pitches over windows of
// 0.3 s (or the note) stepped by two frames; 0 when no window holds three means.
float NotePitchSpread(const DLNoteData* body);

// The energy band of the body's frames: mean m and standard deviation s of the summed harmonic energy;
// *low = m - 0.5 s, *high = m + 1.4 s.
void NoteEnergyBand(const DLNoteData* body, float* low, float* high);

// Frames of a duration in seconds at the body's time step: max(1, round(seconds / step)).
int32_t NoteFramesOf(const DLNoteData* body, float seconds);
