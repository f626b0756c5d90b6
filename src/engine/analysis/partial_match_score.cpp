// Partial match score (see partial_match_score.h).
#include "engine/analysis/partial_match_score.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_state.h"

float DLPartialMatchScore(const DLRunSettings& run, float a, float b, float fa, float fb) {
    const float split = run.modeLow ? 173.17154f : 147.1958f;
    const float lowDivisor = run.modeLow ? 10.0f : 8.5f;
    const float e = std::fabs(a - b);
    const float d = a >= b ? fa - fb : fb - fa;
    const float x = split > fa ? std::min(d / lowDivisor, e) : std::max(d / 310.0f, e);
    return 1.0f - std::min(1.0f, x);
}

float DLPartialMatchScoreScaled(const DLRunSettings& run, float a, float fa, float b, float fb, float scale) {
    return DLHarmonicMatchScore(run, a, b, fa, fb, scale);
}
