// Legato trimming of the transcription engine: where a note still sounds when a following note starts,
// its notation end moves back to that note's start, within the limits of tolerance, overlap length and
// pitch contour; and ItemGroupLess, the strict order in which the engine's driver sorts groups of
// chord items. Writes notation ends of one track's notes; the caller holds the document's edit
// protection. Runs on the engine's thread.
#pragma once

#include <cstdint>

#include "notation/time_signature.h"
#include "notation/transcription/transcription_bar_lookup.h"

// The tolerances of one bar, in seconds.
struct LegatoTolerance {
    float beat;          // bar length / TimeSig::BeatsPerBar
    float nearStart;     // a beat / 4 in compound metre, / 6 otherwise: later notes this close are one chord
    float farStart;      // 7/8 of a beat
    float overlapLimit;  // 7/8 of a beat: the longest overlap trimmed
    float thirtySecond;  // bar length / (numerator x (32 / denominator)), integer 32 / denominator
};

// Fills out[5] (beat, near start, far start, overlap limit, 32nd) for a bar of barLength under the
// signature and returns its numerator. A denominator of 0 or above 32, or a numerator of 0, gives a
// 32nd of 0; a signature without beats a beat of 0.
uint32_t LegatoTolerances(const TimeSig& timeSig, float out[5], float barLength);

// Trims the legato overlaps of list 0 of the track (a track index, -1 = current): each visible note
// that takes part in the score is shortened to the start of the first later note that it overlaps
// within the tolerances of its bar, unless a shorter turn of the melody follows inside that note. A
// track without notes or bar lines is left alone.
void TrimLegatoOverlaps(int32_t track);

// The order of groups: more items first; then the items' sorted starts, then their sorted ends,
// compared pairwise (the smaller first); then the item addresses in group order. False for equal
// groups.
bool ItemGroupLess(const ItemGroup& a, const ItemGroup& b);
