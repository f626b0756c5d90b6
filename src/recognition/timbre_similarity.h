// The similarity of two timbre descriptions: an amplitude distance over the first harmonics, scaled
// to the strongest reference harmonic, a phase distance, and a weight that falls with the distance of
// the two notes. Relies on recognition/timbre_description.h. Pure; any thread.
#pragma once

#include "recognition/timbre_store.h"

// The weight of a pitch distance of d semitones: 1 - d/100 up to 1; 0.99 - (d - 1)/22 up to 3;
// 0.9 - (d - 3)/12 up to 4; 0 above 4.
float PitchDistanceWeight(float d);

// The score of the query against the stored description (a stored one expanded with its group's
// note into its note field), with the query's amplitude sum: 1 for identical descriptions at the same
// note, falling with distance, possibly negative. querySum must not be 0.
float TimbreSimilarity(const TimbreDescription& query, const TimbreDescription& stored, float querySum);
