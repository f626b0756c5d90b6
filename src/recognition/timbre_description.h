// Timbre descriptions of note windows: the mean amplitude and relative phase of each harmonic over a
// few frames, the window's mean pitch as a MIDI note and the note's inharmonicity relative to what its
// pitch leads to expect. Also the amplitude-to-decibel conversion and the positive wrap the
// description and the similarity measure share. Relies on document/ readers of note bodies.
// Reads a body only; any thread (recognition workers call it on the bodies of their own range).
#pragma once

#include <cstdint>

#include "recognition/timbre_store.h"

struct DLNoteData;

// Describes frames *startFrame .. min(end, *startFrame + window) - 1 of the body into *description.
// With energyLow and energyHigh both 0 or more, a frame whose summed harmonic energy lies outside
// [energyLow, energyHigh] fails the window. On failure *startFrame becomes the frame that failed (the
// window's start when the window held no energy) and false is returned. The description's note and
// layer id are filled (a query, not a stored description).
bool BuildTimbreDescription(float energyLow, float energyHigh, TimbreDescription* description,
                            const DLNoteData* body, int32_t* startFrame, int32_t window);

// The sum of the description's amplitudes over its count.
float TimbreDescriptionSum(const TimbreDescription& description);

// Decibels of an amplitude on the 16-bit scale: -90 at 0, else 20 log10(a / 32768) of
// trunc(clamp(a, 0, 32767)), as the engine's shared decibel table holds them.
float AmplitudeToDb(float a);

// x reduced into [0, period - 0.0000001]: x + (trunc(-x / period) + 1) period when x < 0,
// x - trunc(x / period) period when x >= period, then clamped.
double WrapPositive(double x, double period);
