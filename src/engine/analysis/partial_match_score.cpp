// Partial match score (see partial_match_score.h).
#include "engine/analysis/partial_match_score.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_state.h"

// Both forms share the inline arithmetic, so they cannot drift apart: equal positions at 440 and
// 409 Hz give max(31 / 310, 0) = 0.1, score 0.9.
float DLPartialMatchScore(const DLRunSettings& run, float a, float b, float fa, float fb) {
    return DLPartialMatchScoreIn(run.modeLow != 0, a, b, fa, fb);
}

// Position and frequency alternate here but are grouped in the call; all are floats, so a swapped
// pair would compile silently.
float DLPartialMatchScoreScaled(const DLRunSettings& run, float a, float fa, float b, float fb, float scale) {
    return DLHarmonicMatchScore(run, a, b, fa, fb, scale);
}
