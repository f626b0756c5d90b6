// The note-body readers: the fundamental and a harmonic's frequency at a frame held inside the body,
// the model frequency through a harmonic number, and percussion bodies' one pitch.
#include <gtest/gtest.h>

#include "document/body_fixture.h"
#include "document/notes/note_body_readers.h"

// Reads pitches and harmonic frequencies from small bodies whose values differ by frame, so that
// each result tells which entry was read. Frames outside a body are held to its first or last one,
// and a missing body, an empty one or a harmonic or layer past the count gives 0. The percussion
// cases ask for late frames of bodies that store only one.
TEST(NoteBodyReaders, PitchAtFrameHoldsTheFrameInsideTheBody) {
    BodyPtr body = MakeBody(3, {1});
    for (int32_t t = 0; t < 3; ++t) body->pitch[t] = 100.0f + t;
    struct Row { const char* name; int32_t frame; float expected; };
    const Row kRows[] = {{"before the start", -4, 100.0f}, {"inside", 1, 101.0f}, {"past the end", 7, 102.0f}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NotePitchAtFrame(body.get(), row.frame), row.expected) << "wrong fundamental";
    }
    BodyPtr drum = MakeBody(6, {1}, true, 0.01f, 90.0f);
    EXPECT_EQ(NotePitchAtFrame(drum.get(), 5), 90.0f) << "a percussion body should give its one pitch";
    EXPECT_EQ(NotePitchAtFrame(nullptr, 0), 0.0f);
    BodyPtr empty = MakeBody(0, {1});
    EXPECT_EQ(NotePitchAtFrame(empty.get(), 0), 0.0f) << "a body without frames has a pitch";
}

TEST(NoteBodyReaders, HarmonicFrequencyFromTheModelOrTheLayer) {
    BodyPtr body = MakeBody(3, {2, 1, 1}, false, 0.01f, 200.0f);
    FillTestSamples(body.get());
    // The slot index is 2 but the harmonic number is 4, so the model must use the number: 4 * 200
    // * (0.001 * (16 - 1) + 1) = 812 Hz. Counting from the slot would use 3.
    body->harmonics[2]->harmonicNumber = 4;
    body->inharmonicity = 0.001f;
    struct Row { const char* name; uint32_t k; int32_t frame; int32_t layer; float expected; };
    // Layer -1 asks for the model's frequency, and a layer from 0 up for the stored one.
    const Row kRows[] = {
        {"model of harmonic number 4 with B", 2, 1, -1, 4 * 200.0f * (0.001f * 15 + 1)},
        {"stored layer 1", 0, 2, 1, TestFrequency(0, 1, 2)},
        {"stored, frame held", 1, -3, 0, TestFrequency(1, 0, 0)},
        {"layer past the count", 1, 0, 1, 0.0f},
        {"harmonic past the count", 3, 0, 0, 0.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(NoteHarmonicFreqAtFrame(body.get(), row.k, row.frame, row.layer), row.expected);
    }
    BodyPtr drum = MakeBody(4, {2}, true);
    FillTestSamples(drum.get());
    // Frame 3 has no frequency of its own here, so the one entry of the layer is read, and layer
    // -1 gives that stored value instead of a model.
    EXPECT_EQ(NoteHarmonicFreqAtFrame(drum.get(), 0, 3, -1), TestFrequency(0, 0, 0))
        << "layer -1 on a percussion body should read layer 0's one frequency";
    EXPECT_EQ(NoteHarmonicFreqAtFrame(drum.get(), 0, 3, 1), TestFrequency(0, 1, 0));
}
