// The partial phase-continuity test (see phase_continuity.h). Reads the current track's time step only
// when the caller gives none.
#include "document/harmonics/phase_continuity.h"

#include <algorithm>
#include <cmath>

#include "document/tracks/track_table.h"

bool DLPhaseContinues(float f0, float f1, float p0, float p1, float a, float b, float dt) {
    if (f0 == 0.0f || f1 == 0.0f) return false;
    double step = dt;
    if (step == 0.0) {
        const DLTrack* record = DLTrackRecord(-1);
        step = record != nullptr ? record->timeStep : 0.0;
    }
    constexpr double kTwoPiHere = 6.283185307179586;
    const double e = std::fabs(double{p1} - p0) +
                     std::fabs(kTwoPiHere * step * f1 + p1 - (kTwoPiHere * step * f0 + p0));
    const double limit = 3.141592653589793 / std::max(4.0, (double{a} + b) * 0.03125);
    return e * f0 * step < limit;
}
