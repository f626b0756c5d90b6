// Timbre diagnostics: the mel band edges at both ends, a note's timbre variability with one window and
// with windows of two timbres, the feature text's layout, the note weights by layer and the count of a
// type's groups narrowed by note and level.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "recognition/timbre_diagnostics.h"
#include "timbre_store_fixture.h"

using TimbreDiagnostics = TimbreStoreFixture;

// The edges are indexed 0 to 41, both ends included. The rise is checked at one neighbouring pair
// in the middle.
TEST_F(TimbreDiagnostics, MelBandsRunFrom50To8000Hz) {
    EXPECT_NEAR(MelBandEdge(0), 50.0, 1e-6) << "the lowest band edge is not 50 Hz";
    EXPECT_NEAR(MelBandEdge(41), 8000.0, 1e-6) << "the highest band edge is not 8000 Hz";
    EXPECT_LT(MelBandEdge(20), MelBandEdge(21)) << "band edges must rise";
}

// Compares a steady note, one that changes halfway and one too short to compare with itself. The
// frame time matters as much as the frame count, because it sets how many frames a window takes.
TEST_F(TimbreDiagnostics, VariabilityGrowsWhenTheTimbreChangesAndIsZeroForOneWindow) {
    // At 10 ms the windows are 3 frames long.
    BodyPtr steady = ProfileBody({5000, 6000, 7000, 8000}, 220.0f, 12, 0.01f);
    EXPECT_NEAR(NoteTimbreVariability(steady.get()), 0.0f, 1e-5) << "a steady timbre must not vary";
    BodyPtr turning = ProfileBody({5000, 6000, 7000, 8000}, 220.0f, 12, 0.01f);
    // The same four amplitudes in reverse order: their sum stays 26000, so only the balance
    // between the harmonics changes and not the total. The change starts at frame 6, halfway
    // through the note and a multiple of the window length.
    const uint16_t kOther[] = {8000, 7000, 6000, 5000};
    for (uint32_t k = 0; k < 4; ++k) {
        for (int32_t t = 6; t < 12; ++t) turning->harmonics[k]->amplitude[t] = kOther[k];
    }
    EXPECT_GT(NoteTimbreVariability(turning.get()), 0.05f) << "a note that changes timbre shows no variability";
    // Three frames fill exactly one window, which leaves nothing to compare it with.
    BodyPtr single = ProfileBody({5000, 6000, 7000, 8000}, 220.0f, 3, 0.01f);
    EXPECT_EQ(NoteTimbreVariability(single.get()), 0.0f) << "one window cannot vary";
    const std::u16string text = NoteTimbreFeatureText(steady.get());
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(text.rfind(u"A ", 0), 0u) << "the feature text does not open with the attack ratio";
    EXPECT_NE(text.find(u", V "), std::u16string::npos);
    EXPECT_NE(text.find(u", PV "), std::u16string::npos);
    // The expected ending is nine characters long, and the steady note's variability rounds to
    // 0.00 in it.
    EXPECT_EQ(text.substr(text.size() - 9), u", TV 0.00") << "the feature text does not end with the variability";
}

TEST_F(TimbreDiagnostics, NoteWeightsFollowTheLayerAndTheNoiseLevel) {
    struct Row {
        uint16_t layer;
        uint8_t noise;
        float weight;
    };
    // The weight is a base value for the layer, scaled down by the noise level as 1 - noise / 255.
    // Layer 18 has base 1.0, so noise 51 leaves 0.8, and noise 255 takes any base to 0. Layer 20
    // weighs nothing even without noise, and 65535 weighs the same as layer 0.
    const Row kRows[] = {{0, 0, 0.1f},  {1, 0, 0.5f},  {3, 0, 0.7f},   {4, 0, 0.6f},     {18, 0, 1.0f},
                         {20, 0, 0.0f}, {45, 0, 0.5f}, {65535, 0, 0.1f}, {3, 255, 0.0f}, {18, 51, 0.8f}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << "layer " << row.layer << ", noise " << int{row.noise});
        DLNote note{};
        BodyPtr body = ProfileBody({5000}, 220.0f);
        body->layerBlock[0].layerId = row.layer;
        // The note only borrows the body. BodyPtr keeps ownership and frees it at the end of the
        // row, after the weight has been read.
        note.part.body = body.get();
        note.levels[0] = row.noise;
        EXPECT_NEAR(NoteTypeWeight(&note), row.weight, 1e-5) << "the note's weight is wrong";
    }
    DLNote bodiless{};
    EXPECT_EQ(NoteTypeWeight(&bodiless), 0.0f) << "a note without a body must weigh nothing";
}

// Follows one colour through three stages: nothing taught, the very same timbre taught, then a
// different timbre compared with it. The order matters, because the black result needs a store
// without a match.
TEST_F(TimbreDiagnostics, TimbreColourBrightensWithTheMatchAndStaysWithinRange) {
    const int32_t track = AddLayeredTrack({FixtureLayer{0}, FixtureLayer{3}});
    ASSERT_GE(track, 0);
    DLCurrentTrack = track;
    LayerAt(track, 0).colour = MakeRGBColor(192, 192, 192);
    LayerAt(track, 1).colour = MakeRGBColor(255, 64, 64);
    BodyPtr body = ProfileBody({5000, 6000, 7000, 8000}, 220.0f);
    const RGBColor empty = NoteTimbreColour(body.get(), 2);
    EXPECT_EQ(RGBColorRed8(empty) + RGBColorGreen8(empty) + RGBColorBlue8(empty), 0u) << "no match must be black";
    // Teaches the body's own description, so the next query is a full match. 57 is the MIDI note
    // of 220 Hz, and 3 is the type of the red layer.
    Teach(DescribeStart(body.get()), 57, 3, 5);
    const RGBColor same = NoteTimbreColour(body.get(), 2);
    EXPECT_EQ(RGBColorRed8(same), 255u) << "a full match must be limited to 255, not overflow";
    // The layer's green and blue are only 64, yet a full match lifts them to 255 too. The result
    // is white, and the red hue shows only when the match is weaker.
    EXPECT_EQ(RGBColorGreen8(same), 255u);
    EXPECT_EQ(RGBColorBlue8(same), 255u);
    BodyPtr other = ProfileBody({8000, 7000, 6000, 5000}, 220.0f);
    const RGBColor near = NoteTimbreColour(other.get(), 2);
    EXPECT_GT(RGBColorRed8(near), RGBColorGreen8(near)) << "a weaker match must keep the piano's red hue";
    EXPECT_LT(RGBColorGreen8(near), 255u) << "a weaker match must be darker than a full one";
}

TEST_F(TimbreDiagnostics, SpectralColourMeasuresTheLowHarmonicsShare) {
    struct Row {
        const char* name;
        std::vector<uint16_t> profile;
        bool percussion;
        int32_t frame;
        uint32_t blue;  // 255 x share of harmonics 2..4
        bool white;
    };
    // Four equal harmonics put three quarters of the total in harmonics 2 to 4: 255 x 0.75 =
    // 191.25, cut to 191. A lone fundamental gives 0. A frame outside the body gives white, so its
    // blue is 255 without any share being measured.
    const Row kRows[] = {
        {"fundamental only", {8000}, false, 2, 0, false},
        {"four equal harmonics", {4000, 4000, 4000, 4000}, false, 2, 191, false},
        {"outside the body", {8000}, false, 40, 255, true},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = ProfileBody(row.profile, 220.0f);
        // The harmonics are numbered from 1 here so that the share can tell the fundamental from
        // harmonics 2 to 4.
        for (uint32_t k = 0; k < row.profile.size(); ++k) body->harmonics[k]->harmonicNumber = static_cast<uint8_t>(k + 1);
        const RGBColor colour = NoteSpectralColour(body.get(), row.frame);
        EXPECT_EQ(RGBColorBlue8(colour), row.blue) << "the low harmonics' share is wrong";
        if (row.white) {
            EXPECT_EQ(RGBColorRed8(colour) + RGBColorGreen8(colour), 510u) << "outside the body must be white";
        }
    }
    // Frame 2 lies within the ten frames of this body, so the black comes from its being
    // percussion; a frame outside would give white.
    BodyPtr percussion = MakeBody(10, {1}, true);
    const RGBColor black = NoteSpectralColour(percussion.get(), 2);
    EXPECT_EQ(RGBColorRed8(black) + RGBColorGreen8(black) + RGBColorBlue8(black), 0u) << "percussion must be black";
}

// The groups are added as note, type and level, while the count takes type, note and level, so the
// order of the arguments differs between the two.
TEST_F(TimbreDiagnostics, GroupCountsNarrowByNoteAndLevel) {
    AddGroup(60, 13, 5);
    AddGroup(60, 13, 3);
    AddGroup(62, 13, 5);
    AddGroup(60, 14, 5);
    struct Row {
        uint32_t type;
        uint8_t note;
        uint8_t level;
        uint32_t expected;
    };
    // A note or level of 0 means no narrowing by it. Type 13 with level 5 alone finds the groups
    // at notes 60 and 62, and adding note 60 leaves one. Type 14 with note 62 finds none, because
    // the group at that note belongs to type 13.
    const Row kRows[] = {
        {13, 0, 0, 3}, {13, 60, 0, 2}, {13, 0, 5, 2}, {13, 60, 5, 1}, {13, 61, 0, 0},
        {14, 0, 0, 1}, {14, 62, 0, 0}, {3, 0, 0, 0},
    };
    for (const Row& row : kRows) {
        // Note and level are widened to int for the message, since a uint8_t would be printed as a
        // character.
        EXPECT_EQ(TimbreGroupCount(row.type, row.note, row.level), row.expected)
            << "type " << row.type << " note " << int{row.note} << " level " << int{row.level}
            << " counted the wrong groups";
    }
}
