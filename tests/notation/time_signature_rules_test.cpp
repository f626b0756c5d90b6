// Metre rules of time signatures: divisions, compound test, beats per bar, level factors and the
// supported test over numerators 0..13 and denominators 1, 2, 4, 8 and 16.
#include <gtest/gtest.h>

#include <string>

#include "notation/time_signature.h"

// For a supported numerator the divisions multiply up to the bar. 12 is 2 groups of 2 beats of 3
// parts, 2 * 2 * 3 = 12, with 2 * 2 = 4 beats; 6 has no groups and is 2 beats of 3 parts. In a
// simple metre the numerator counts the beats themselves, so 4 is 2 groups of 2. Unsupported
// numerators have zero divisions and keep the numerator as their beats per bar.
TEST(TimeSignatureRules, DivisionsFollowTheMetreTableForEveryNumerator) {
    struct Row {
        uint32_t numerator, groups, beatsPerGroup, subdivision;
        bool compound;
        uint32_t beatsPerBar;
        bool supported;
    };
    const Row kRows[] = {
        {0, 0, 0, 0, false, 0, false},  {1, 0, 0, 0, false, 1, false},  {2, 0, 2, 2, false, 2, true},
        {3, 0, 3, 2, false, 3, true},   {4, 2, 2, 2, false, 4, true},   {5, 0, 0, 0, false, 5, false},
        {6, 0, 2, 3, true, 2, true},    {7, 0, 0, 0, false, 7, false},  {8, 0, 0, 0, false, 8, false},
        {9, 0, 3, 3, true, 3, true},    {10, 0, 0, 0, false, 10, false}, {11, 0, 0, 0, false, 11, false},
        {12, 2, 2, 3, true, 4, true},   {13, 0, 0, 0, false, 13, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE("numerator " + std::to_string(row.numerator));
        const TimeSig sig(row.numerator, 4);
        EXPECT_EQ(sig.GroupCount(), row.groups) << "wrong number of beat groups";
        EXPECT_EQ(sig.BeatsPerGroup(), row.beatsPerGroup) << "wrong beats per group";
        EXPECT_EQ(sig.Subdivision(), row.subdivision) << "wrong subdivision of a beat";
        EXPECT_EQ(sig.IsCompound(), row.compound) << "compound metre told wrongly";
        EXPECT_EQ(sig.BeatsPerBar(), row.beatsPerBar) << "wrong beats per bar";
        EXPECT_EQ(sig.NumeratorSupported(), row.supported) << "numerator support told wrongly";
    }
}

TEST(TimeSignatureRules, OnlyDenominatorsTwoFourAndEightAreSupported) {
    const uint32_t kDenominators[] = {1, 2, 4, 8, 16};
    for (uint32_t numerator = 0; numerator <= 13; ++numerator) {
        for (uint32_t denominator : kDenominators) {
            SCOPED_TRACE(std::to_string(numerator) + "/" + std::to_string(denominator));
            const TimeSig sig(numerator, denominator);
            // The expected answer is worked out here apart from TimeSig, while the numerator's
            // part is taken from the class itself, since the table in the test above already pins
            // it down. So 6/16 fails for its denominator and 5/4 for its numerator.
            const bool denominatorOk = denominator == 2 || denominator == 4 || denominator == 8;
            EXPECT_EQ(sig.DenominatorSupported(), denominatorOk) << "denominator support told wrongly";
            EXPECT_EQ(sig.IsSupported(), denominatorOk && sig.NumeratorSupported())
                << "a signature is supported only when both its numbers are";
            // The denominator takes no part in the metre: 6/4 is as compound as 6/8.
            EXPECT_EQ(sig.IsCompound(), TimeSig(numerator, 8).IsCompound()) << "the denominator changed the metre";
        }
    }
}

// Each factor says into how many parts a span of that level is split, starting with the whole bar
// at level 0. 12/8 goes 2, 2, 3, which reaches its 12 eighths; 6/8 goes 2, 3 and 3/4 goes straight
// to 3. Below the beat the splits are in two. 5/4 has no known split, so its first two levels give
// 0, and code that divides by a factor must expect that.
TEST(TimeSignatureRules, LevelFactorsSplitEachLevelAsTheMetreSays) {
    struct Row {
        const char* name;
        uint32_t numerator, denominator;
        uint32_t factors[5];  // levels 0..4
    };
    const Row kRows[] = {
        {"4/4", 4, 4, {2, 2, 2, 2, 2}}, {"12/8", 12, 8, {2, 2, 3, 2, 2}}, {"6/8", 6, 8, {2, 3, 2, 2, 2}},
        {"3/4", 3, 4, {3, 2, 2, 2, 2}}, {"5/4", 5, 4, {0, 0, 2, 2, 2}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const TimeSig sig(row.numerator, row.denominator);
        // The level is signed because levels above the bar are valid too; -1 is asked for after
        // the loop.
        for (int32_t level = 0; level < 5; ++level) {
            EXPECT_EQ(sig.LevelFactor(level), row.factors[level]) << "wrong factor at level " << level;
        }
        EXPECT_EQ(sig.LevelFactor(-1), 2u) << "a level above the bar must split in two";
    }
}

TEST(TimeSignatureRules, ValuesAreStoredAsGivenAndStrongBeatsFollowTheBeats) {
    TimeSig sig;
    // Set keeps an unsupported signature as it is and does not refuse or correct it, so a caller
    // has to ask IsSupported. This also lets the two setters below pass through 12/16 on the way
    // to 12/8.
    sig.Set(3, 16);
    EXPECT_EQ(sig.Numerator(), 3u);
    EXPECT_EQ(sig.Denominator(), 16u);
    EXPECT_FALSE(sig.IsSupported()) << "3/16 must be refused for its denominator";
    sig.SetNumerator(12);
    sig.SetDenominator(8);
    EXPECT_TRUE(sig.IsSupported()) << "12/8 must be supported";
    EXPECT_EQ(sig.StrongBeats(), 2u) << "12/8 has four dotted beats, so two strong ones";
    EXPECT_EQ(TimeSig(3, 4).StrongBeats(), 1u);
    // Strong beats are not simply the beats halved: 5/4 reports five beats per bar, yet it has no
    // divisions and so gives 0.
    EXPECT_EQ(TimeSig(5, 4).StrongBeats(), 0u);
}
