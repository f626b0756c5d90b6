// A frame whose added layers were transposed reads their amplitudes again from the envelope the layers
// drew before the move, so a sound's spectral shape stays where it was; the note's own layers, frames
// outside the body and ratios within a tenth of a percent of 1 are left alone.
#include <gtest/gtest.h>

#include <vector>

#include "document/body_fixture.h"
#include "document/notes/note_frame_transposition.h"

TEST(FrameTransposition, AddedLayersFollowTheEnvelopeTheyDrewBeforeTheMove) {
    // Harmonic 0: the note's own layer (frequency 110) and one added layer; harmonics 1 and 2 one added
    // layer each. The added layers sit at 200, 400, 600 Hz with amplitudes 1000, 2000, 3000.
    const auto make = [] {
        BodyPtr body = MakeBody(4, {2, 1, 1});
        const float freqs[3] = {200.0f, 400.0f, 600.0f};
        const uint16_t amps[3] = {1000, 2000, 3000};
        body->harmonics[0]->frequency[0 * 4 + 2] = 110.0f;
        body->harmonics[0]->amplitude[0 * 4 + 2] = 7000;
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t l = k == 0 ? 1 : 0;
            body->harmonics[k]->frequency[l * 4 + 2] = freqs[k];
            body->harmonics[k]->amplitude[l * 4 + 2] = amps[k];
        }
        return body;
    };
    const uint8_t own[kMaxHarmonics] = {1, 0, 0};
    const uint8_t counts[kMaxHarmonics] = {2, 1, 1};
    std::vector<float> scratch(kTranspositionScratchFloats);
    const struct {
        const char* what;
        int32_t frame;
        float from, to;
        std::vector<uint16_t> after;  // the added layers of harmonics 0, 1, 2
    } cases[] = {
        // Moved up an octave: before the move they sat at 100, 200, 300 Hz.
        {"an octave up: 200 Hz reads the old 200 Hz point, the others the top end", 2, 100.0f, 200.0f,
         {2000, 3000, 3000}},
        // Moved down an octave: before the move they sat at 400, 800, 1200 Hz.
        {"an octave down: below the envelope the bottom end, 600 Hz between 400 and 800", 2, 200.0f, 100.0f,
         {1000, 1000, 1500}},
        {"within a tenth of a percent nothing changes", 2, 100.0f, 100.05f, {1000, 2000, 3000}},
        {"a frame outside the body", 9, 100.0f, 200.0f, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BodyPtr body = make();
        NoteFrameAdjustForTransposition(body.get(), c.frame, scratch.data(), own, counts, c.from, c.to);
        const int32_t frame = c.frame < 4 ? c.frame : 2;
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 1, frame), c.frame < 4 ? c.after[0] : 1000);
        EXPECT_EQ(AmplitudeOf(body.get(), 1, 0, frame), c.frame < 4 ? c.after[1] : 2000);
        EXPECT_EQ(AmplitudeOf(body.get(), 2, 0, frame), c.frame < 4 ? c.after[2] : 3000);
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, frame), 7000) << "the note's own layer changed";
    }
}
