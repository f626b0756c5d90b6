// Diagnostics built on timbre descriptions: the timbre variability of a note, the text of a note's
// recognition features, two diagnostic colours of a frame, the mel band edges and the weight of a note
// by its layer. Nothing in the
// application shows them yet; tests call them. Relies on recognition/timbre_description.h,
// timbre_similarity.h and note_features.h. Reads bodies only; main thread.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct DLNote;
struct DLNoteData;

// 1 minus the mean similarity of each window's description to the one before it, over windows of
// max(1, round(0.025 / step)) frames (one frame when no longer window could be described); 0 with
// fewer than two windows.
float NoteTimbreVariability(const DLNoteData* body);

// "A %.2f, V %.2f, PV %.2f, TV %.2f": attack ratio, vibrato depth, pitch spread and timbre
// variability. The text lives in one buffer that the next call overwrites.
const char16_t* NoteTimbreFeatureText(const DLNoteData* body);

// The colour of the type whose stored timbre best matches the frame (all layers summed), brightened by
// the score: black below a score of 0.1 or without a match; the type's colour for layer 0 or 65535;
// else each component times max(grey level of layer 0, (s - 0.1) / (1 - s)), limited to 255 (a score
// of 1 gives the components at 255 rather than a division by zero).
RGBColor NoteTimbreColour(const DLNoteData* body, int32_t frame);

// A colour of the frame's spectrum (harmonics 1..12, those from 5 only up to 4000 Hz): red falls with
// the mel cepstral coefficient, green grows with the spread around the mean frequency, blue is the share
// of harmonics 2..4. White outside the body or without a fundamental; black for percussion, without
// harmonics or without energy.
RGBColor NoteSpectralColour(const DLNoteData* body, int32_t frame);

// Edge k (0..41) of the mel bands from 50 Hz to 8000 Hz, in Hz.
double MelBandEdge(int32_t k);

// The weight of a note by its layer (0 without a body), lowered by the note's first noise level
// (levels[0], 0..255): layer 0 0.1; voices and strings 0.5; piano, basses, flute, trumpet, clarinet
// 0.7; guitars and sax 0.6; Beep and Unpitched (Low) 1.0; Unpitched (High) 0; other layers 0.5.
float NoteTypeWeight(const DLNote* note);
