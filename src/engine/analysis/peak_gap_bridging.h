// Gap bridging of a block's peak lists: a partial found two frames apart but missing in the frame
// between is given a peak there, so that a one-frame dropout does not split a note. Works on one
// worker's peak rows (the previous block's list for the frame before the first is only read).
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Two passes over the frames [start, end): backward with far frame f + 2 and middle frame f + 1 for f
// from end - 3 down to start - 1, then forward with far frame f - 2 and middle f - 1 for f from
// start + 1 to end - 1. For each peak p of frame f: q = the far frame's pan-compatible peak with the
// strictly best DLPartialMatchScore(p, q) x q.level above 0 (none: next p); r = the middle frame's
// pan-compatible peak with s1 = score(p, r) > 0 and the strictly best r.level x min(s1, score(q, r))
// above 0. A found r keeps max(r.level, p.level). Without r the middle frame gets a copy of p at the
// level-weighted pitch of p and q (bin frequency 0, flags 0, p's level): appended below 512 peaks,
// else in place of its weakest peak (the first of equals) when that is weaker than p.
void DLBridgePeakGaps(DLBlockState* state, int32_t start, int32_t end);
