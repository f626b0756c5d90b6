// Reading stored phase pairs and pans by position: the sample itself inside the body, 0 for every
// position outside its frames, harmonics or layers.
#include <gtest/gtest.h>

#include "document/body_fixture.h"
#include "document/harmonics/harmonic_sample_values.h"

TEST(HarmonicSampleValues, InsideGivesTheSampleOutsideGivesZero) {
    // Harmonic 0 has two layers and harmonic 1 has one, so layer 1 is inside for k 0 and outside
    // for k 1: the layer limit belongs to the harmonic, not to the body. Frames run from 0 to 3,
    // which makes frame 4 the first one past the end.
    BodyPtr body = MakeBody(4, {2, 1});
    FillTestSamples(body.get());
    struct Row { const char* name; uint32_t k; int32_t frame; int32_t layer; bool inside; };
    const Row kRows[] = {
        {"inside", 0, 3, 1, true},       {"second harmonic", 1, 0, 0, true}, {"frame -1", 0, -1, 0, false},
        {"frame past the end", 0, 4, 0, false}, {"layer past the count", 1, 2, 1, false},
        {"harmonic past the count", 2, 0, 0, false}, {"negative layer", 0, 0, -1, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const uint32_t phase = DLHarmonicPackedValueAt(body.get(), row.k, row.frame, row.layer);
        const int16_t pan = DLHarmonicSignedValueAt(body.get(), row.k, row.frame, row.layer);
        EXPECT_EQ(phase, row.inside ? TestPhase(row.k, row.layer, row.frame) : 0u) << "wrong phase pair";
        EXPECT_EQ(pan, row.inside ? TestPan(row.k, row.layer, row.frame) : 0) << "wrong pan";
    }
    // A null body has no position inside it, so the phase reader must answer 0 before it looks at
    // any field.
    EXPECT_EQ(DLHarmonicPackedValueAt(nullptr, 0, 0, 0), 0u);
}
