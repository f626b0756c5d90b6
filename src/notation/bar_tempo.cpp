// The tempo of one bar (see bar_tempo.h).
#include "notation/bar_tempo.h"

double BarTempo(double barLength, const TimeSig& timeSig) {
    // A bar without length carries no tempo (two equal bar lines).
    if (!(barLength > 0.0)) return 0.0;
    return 60.0 / barLength * timeSig.BeatsPerBar();
}
