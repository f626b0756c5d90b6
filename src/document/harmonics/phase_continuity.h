// The phase test that tells whether one partial point continues another: the two points' phases must
// agree with their frequencies over one analysis step. Used where layers of a harmonic are matched or
// merged (note-body tidying, harmonic joining). A pure function apart from reading the current track's
// time step when none is given; any thread.
#pragma once

// Whether the point (f1, p1) continues the point (f0, p0) one step later: false when f0 or f1 is 0.
// With e = |p1 - p0| + |2 pi dt f1 + p1 - (2 pi dt f0 + p0)|, true when
// e x f0 x dt < pi / max(4, (a + b) x 0.03125). Frequencies in Hz, phases in radians, a and b the two
// amplitudes (0..65535), dt seconds per step; dt 0 takes the current track's time step.
bool DLPhaseContinues(float f0, float f1, float p0, float p1, float a, float b, float dt);
