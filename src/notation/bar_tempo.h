// The tempo of one bar from its length and time signature, as the notation code reads it (beats of the
// signature's BeatsPerBar rule per minute). A pure function; any thread.
#pragma once

#include "notation/time_signature.h"

// 60 / barLength x TimeSig::BeatsPerBar, in beats per minute; 0 for a bar length of 0 or less.
double BarTempo(double barLength, const TimeSig& timeSig);
