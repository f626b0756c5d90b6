// The timbre store and its descriptions: a description matches itself, stored examples weigh less with
// their distance in pitch, a type's note range bounds and halves its matches, and lower confidence
// levels are searched only while the best match is weak.
#include <gtest/gtest.h>

#include <cmath>

#include "document/harmonics/frequency_pitch.h"
#include "recognition/note_features.h"
#include "recognition/timbre_similarity.h"
#include "recognition/timbre_store_match.h"
#include "timbre_store_fixture.h"

namespace {

// The amplitudes add up to 24500. The smallest, 500, is well above 12000 / 64 = 187.5, so none of
// the six harmonics is dropped from a description.
const std::vector<uint16_t> kMatchProfile = {12000, 6000, 3000, 2000, 1000, 500};
// Type ids double as indices into the per-type score and group arrays that TimbreStoreMatch fills.
constexpr uint32_t kGuitar = 4;
constexpr uint32_t kPiano = 3;

class TimbreMatching : public TimbreStoreFixture {};

TEST_F(TimbreMatching, DescriptionOfAWindowMatchesItselfFully) {
    BodyPtr body = ProfileBody(kMatchProfile, 220.0f);
    const TimbreDescription d = DescribeStart(body.get());
    EXPECT_EQ(d.count, kMatchProfile.size()) << "every harmonic above 1/64 of the largest is described";
    EXPECT_NEAR(d.amplitude[0], 12000.0f, 0.5f) << "the mean amplitude of the window";
    EXPECT_EQ(d.note, 57) << "220 Hz is MIDI note 57";
    EXPECT_FLOAT_EQ(TimbreSimilarity(d, d, TimbreDescriptionSum(d)), 1.0f) << "a description must score 1 on itself";
}

TEST_F(TimbreMatching, WindowOutsideTheEnergyBandFailsAtTheFrameThatLeftIt) {
    BodyPtr body = ProfileBody(kMatchProfile, 220.0f);
    // The frame's total rises from 24500 to 30000 + 12500 = 42500, above the band's top of 30000.
    // The window of 3 starting at frame 4 covers frames 4 to 6, so its first frame passes and its
    // second fails.
    body->harmonics[0]->amplitude[5] = 30000;  // frame 5 far louder than the band allows
    TimbreDescription d{};
    int32_t start = 4;
    EXPECT_FALSE(BuildTimbreDescription(0.0f, 30000.0f, &d, body.get(), &start, 3));
    EXPECT_EQ(start, 5) << "the start must move to the frame whose energy left the band";
}

TEST_F(TimbreMatching, LowNotesGetAnInharmonicityRatioOfZeroNotANumber) {
    BodyPtr body = ProfileBody(kMatchProfile, 60.0f);
    body->inharmonicity = 0.001f;
    const TimbreDescription d = DescribeStart(body.get());
    EXPECT_EQ(ExpectedInharmonicity(60.0f), 0.0f);
    // A plain division by the expected value of 0 would give infinity here, so the ratio needs
    // this case of its own.
    EXPECT_EQ(d.inharmonicityRatio, 0.0f) << "below 90 Hz nothing is expected, so the ratio is 0";
    BodyPtr high = ProfileBody(kMatchProfile, 190.0f);
    high->inharmonicity = 0.08f;
    EXPECT_NEAR(DescribeStart(high.get()).inharmonicityRatio, 2.0f, 1e-4f) << "0.08 / ((190 - 90)^2 x 4e-6)";
}

TEST_F(TimbreMatching, PitchDistanceWeightsFallWithSemitones) {
    // From 1 to 3 semitones the weight drops by 1/22 a step: 0.99, about 0.945, about 0.899. At 4
    // it is about 0.817, and at 5 it falls straight to 0.
    const struct {
        float d;
        float weight;
    } rows[] = {{0.0f, 1.0f}, {1.0f, 0.99f}, {2.0f, 0.99f - 1.0f / 22.0f}, {3.0f, 0.99f - 2.0f / 22.0f}, {4.0f, 0.9f - 1.0f / 12.0f},
                {5.0f, 0.0f}};
    for (const auto& row : rows) EXPECT_NEAR(PitchDistanceWeight(row.d), row.weight, 1e-6f) << "at " << row.d;
}

TEST_F(TimbreMatching, StoredExampleTwoSemitonesAwayIsWeightedFiveAwayNeverMatches) {
    BodyPtr body = ProfileBody(kMatchProfile, 220.0f);
    const TimbreDescription query = DescribeStart(body.get());
    // The stored description is the query itself and level 5 takes nothing off, so the score is
    // the pitch weight alone.
    Teach(query, static_cast<uint8_t>(query.note + 2), kPiano, 5);
    // The start value -2 is neither an index nor the -1 that reports no match, so a result left
    // unwritten would show.
    int32_t best = -2;
    float scores[128];
    int32_t groups[128];
    EXPECT_NEAR(TimbreStoreMatch(query, &best, -1, scores, groups, nullptr, false, nullptr, -1, true),
                0.99f - 1.0f / 22.0f, 1e-5f);
    EXPECT_EQ(best, 0);
    EXPECT_EQ(groups[kPiano], 0);

    // Without emptying the store, the example two semitones away would still match and hide the
    // result for five.
    TimbreStoreFreeAll();
    Teach(query, static_cast<uint8_t>(query.note + 5), kPiano, 5);
    EXPECT_EQ(TimbreStoreMatch(query, &best, -1, scores, groups, nullptr, false, nullptr, -1, true), 0.0f);
    // The variable still holds 0 from the first match, so the call must write -1 itself when
    // nothing matches.
    EXPECT_EQ(best, -1) << "five semitones away is never compared";
    EXPECT_EQ(scores[kPiano], 0.0f);
}

TEST_F(TimbreMatching, AboveTheTopNoteScoresHalfAboveTheHighNoteNothing) {
    // Guitar: top note 88, high note 90.
    BodyPtr body = ProfileBody(kMatchProfile, 220.0f);
    TimbreDescription query = DescribeStart(body.get());
    // The example is taught at the query's own note, which keeps the pitch weight at 1 and leaves
    // only the effect of the range: full at 88, half at 89 between the top and high notes, nothing
    // at 91.
    for (const auto& [note, expected] : std::vector<std::pair<uint8_t, float>>{{88, 1.0f}, {89, 0.5f}, {91, 0.0f}}) {
        TimbreStoreFreeAll();
        query.note = note;
        Teach(query, note, kGuitar, 5);
        EXPECT_NEAR(TimbreStoreMatch(query, nullptr, -1, nullptr, nullptr, nullptr, false, nullptr, -1, true),
                    expected, 1e-6f)
            << "query at note " << int(note);
    }
}

TEST_F(TimbreMatching, LevelFourIsSearchedOnlyWhileTheBestIsBelowNineTenths) {
    BodyPtr body = ProfileBody(kMatchProfile, 220.0f);
    const TimbreDescription query = DescribeStart(body.get());
    // A level-5 piano example at a distance d, and an identical level-4 guitar example.
    const struct {
        // The piano scores 1 at distance 0 and about 0.945 at distance 2, both at least 0.9, so
        // the search stops at level 5. At distance 3 it scores about 0.899, just under the limit,
        // and level 4 is searched too.
        uint8_t distance;
        bool guitarSearched;
    } rows[] = {{0, false}, {2, false}, {3, true}};
    for (const auto& row : rows) {
        TimbreStoreFreeAll();
        Teach(query, static_cast<uint8_t>(query.note + row.distance), kPiano, 5);
        Teach(query, query.note, kGuitar, 4);
        float scores[128];
        const float best = TimbreStoreMatch(query, nullptr, -1, scores, nullptr, nullptr, false, nullptr, -1, true);
        if (row.guitarSearched) {
            EXPECT_NEAR(scores[kGuitar], 0.9f, 1e-6f) << "level 4 weighs 0.9 at distance " << int(row.distance);
            // The guitar's 0.9 only just beats the piano's 0.8991, so the tolerance must stay well
            // below that gap to tell which one won.
            EXPECT_NEAR(best, 0.9f, 1e-6f);
        } else {
            EXPECT_EQ(scores[kGuitar], 0.0f) << "level 4 must not be searched at distance " << int(row.distance);
        }
    }
}

TEST_F(TimbreMatching, TypesWithoutALayerInTheTrackAreLeftOutUnlessAllAreSearched) {
    // The track has layers for types 0 and 3 only, so the Guitar example taught below has no layer
    // to match.
    AddLayeredTrack({FixtureLayer{0}, FixtureLayer{static_cast<uint16_t>(kPiano)}});
    BodyPtr body = ProfileBody(kMatchProfile, 220.0f);
    const TimbreDescription query = DescribeStart(body.get());
    Teach(query, query.note, kGuitar, 5);
    EXPECT_EQ(TimbreStoreMatch(query, nullptr, -1, nullptr, nullptr, nullptr, false, nullptr, -1, false), 0.0f)
        << "no Guitar layer in the track";
    // The store and query are unchanged; only the last argument differs, and it lifts the limit to
    // the track's layers.
    EXPECT_FLOAT_EQ(TimbreStoreMatch(query, nullptr, -1, nullptr, nullptr, nullptr, false, nullptr, -1, true), 1.0f);
}

TEST_F(TimbreMatching, FreqToMidiNoteRoundsToTheNearestNote) {
    EXPECT_EQ(FreqToMidiNote(440.0f, 440.0f), 69);
    // 12 * log2(450 / 440) is about 0.39 semitones, so 69.39 rounds to 69.
    EXPECT_EQ(FreqToMidiNote(450.0f, 440.0f), 69) << "less than half a semitone up rounds down";
    // The logarithm of a zero frequency is not finite, so the answer 0 cannot come from the pitch
    // formula.
    EXPECT_EQ(FreqToMidiNote(0.0f, 440.0f), 0);
}

}  // namespace
