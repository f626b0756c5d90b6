// Diagnostics built on timbre descriptions: the timbre variability of a note, the text of a note's
// recognition features, the mel band edges and the weight of a note by its layer. Nothing in the
// application shows them yet; tests call them. Relies on recognition/timbre_description.h,
// timbre_similarity.h and note_features.h. Reads bodies only; main thread.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// 1 minus the mean similarity of each window's description to the one before it, over windows of
// max(1, round(0.025 / step)) frames (one frame when no longer window could be described); 0 with
// fewer than two windows.
float NoteTimbreVariability(const DLNoteData* body);

// "A %.2f, V %.2f, PV %.2f, TV %.2f": attack ratio, vibrato depth, pitch spread and timbre
// variability. The text lives in one buffer that the next call overwrites.
const char16_t* NoteTimbreFeatureText(const DLNoteData* body);

// Edge k (0..41) of the mel bands from 50 Hz to 8000 Hz, in Hz.
double MelBandEdge(int32_t k);

// The weight of a note by its layer (0 without a body), lowered by the note's first noise level
// (levels[0], 0..255): layer 0 0.1; voices and strings 0.5; piano, basses, flute, trumpet, clarinet
// 0.7; guitars and sax 0.6; Beep and Unpitched (Low) 1.0; Unpitched (High) 0; other layers 0.5.
float NoteTypeWeight(const DLNote* note);
