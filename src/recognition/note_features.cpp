// Note-level features of instrument recognition (see note_features.h).
#include "recognition/note_features.h"

namespace {

// Below this fundamental no inharmonicity is expected.
constexpr float kInharmonicityFloorHz = 90.0f;
constexpr float kInharmonicityGrowth = 0.000004f;

}  // namespace

float ExpectedInharmonicity(float f) {
    if (!(f >= kInharmonicityFloorHz)) return 0.0f;
    const float above = f - kInharmonicityFloorHz;
    return above * above * kInharmonicityGrowth;
}
