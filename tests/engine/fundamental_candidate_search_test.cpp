// The fundamental candidate search: a pair 100 Hz apart at 300 and 400 Hz seeds 100 Hz as harmonics 3
// and 4; a difference that only fits halved (or thirded) admits odd low harmonics only; a low peak
// above 3000 Hz seeds only a low harmonic; hypotheses outside [fmin, fmax] or off the guide make
// nothing; the 3072nd appended record shows the full-table message and a 3073rd is dropped silently;
// an identical hypothesis is dropped and a rebuilt record keeps its index; a second search of the
// same peaks matches them as they stand then, not as the first search found them; a rebuild whose fit
// is the record's own matches afresh only the harmonics of the peaks taken from, as a full rebuild would,
// and keeps the history a fresh trace would give it;
// every harmonic of a record carries the pitch of its frequency, whether its window was searched, lay
// above the frame's highest peak or above the searched range (255 from the analysed range's top); a
// record written again over one that counted more harmonics (and carried the clean-up's values) keeps
// nothing of it past the new count; a build made again after it only appended writes nothing, one that
// took a weaker record's place says so, and extending seeds to harmonic 8 leaves the table that making
// the finishing build once for every choice of harmonic 8's window leaves; within one search a try of a
// hypothesis already written is dropped while its record stands and written again once another record
// took that record's place, and a try a stronger related record dropped is tried afresh once a record
// has been written over; a try meets every related record as strong as it, else takes the weakest's place,
// and a record parting from it in any one slot of their reach is unrelated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "support/shown_messages.h"
#include "engine/analysis/candidate_construction.h"
#include "engine/analysis/candidate_ranking.h"
#include "document/tracks/level_pitch_conversions.h"
#include "engine/analysis/fundamental_search.h"
#include "engine/fepping/guide_frequencies.h"
#include "search_table_fixture.h"

namespace {

struct FundamentalSearch : SearchTable {
    // A fresh frame holding a note of 12 harmonics at f0 (harmonic n at 3000 / n + 600): of[n] is the
    // peak of harmonic n, seeds the first eight. The caller adds any other peak, then calls Index().
    void TwelveHarmonicNote(float f0, int32_t (&of)[13], int32_t (&seeds)[8]) {
        peaks_.clear();
        Table().count = 0;
        for (int n = 1; n <= 12; ++n) {
            of[n] = Peak(f0 * static_cast<float>(n), 3000.0f / static_cast<float>(n) + 600.0f);
        }
        for (int n = 1; n <= 8; ++n) seeds[n - 1] = of[n];
    }

    // The search's build of the frame's peaks from seeds on pan 0 (into record index, or a new or related
    // record with -1).
    bool Search(const int32_t* seeds, int32_t index = -1, bool* overwrote = nullptr) {
        return DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, index, overwrote);
    }
};

TEST_F(FundamentalSearch, APairAHundredHertzApartSeedsHarmonicsThreeAndFour) {
    const int32_t a = Peak(300.0f, 1000.0f);
    const int32_t b = Peak(400.0f, 1000.0f);
    Index();
    DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
    const DLFundamentalCandidate* c = Seeded(3, a, 4, b);
    ASSERT_NE(c, nullptr) << "no candidate took 300 and 400 Hz as harmonics 3 and 4";
    EXPECT_NEAR(c->frequency, 100.0f, 0.01f) << "the pair's fundamental is not 100 Hz";
    EXPECT_EQ(c->slots[2].peak, a) << "harmonic 3 did not match the 300 Hz peak";
    EXPECT_EQ(c->slots[3].peak, b) << "harmonic 4 did not match the 400 Hz peak";
    EXPECT_EQ(c->slots[0].peak, -1) << "an empty harmonic 1 matched a peak";
    EXPECT_EQ(c->harmonicCount, 4) << "the highest matched harmonic is not 4";
    EXPECT_EQ(c->historyLength, 255) << "a new candidate claims a history";
    EXPECT_EQ(c->flags & 1, 1) << "a new candidate is not marked as built in this pass";
    EXPECT_NEAR(c->slots[1].pitch, FreqToPitch(200.0f, 440.0f), 1e-4f) << "an unmatched harmonic lost its pitch";
    EXPECT_EQ(Near(300.0f), 1u) << "the 300 Hz peak alone did not seed its own candidate";
    EXPECT_EQ(Near(50.0f), 0u) << "the second try took 300 Hz as harmonic 6";
}

TEST_F(FundamentalSearch, AHalvedOrThirdedDifferenceAdmitsOnlyOddLowHarmonics) {
    {
        const int32_t a = Peak(300.0f, 1000.0f);
        const int32_t b = Peak(500.0f, 1000.0f);
        Index();
        DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
        EXPECT_NE(Seeded(3, a, 5, b), nullptr) << "300 and 500 Hz (200 Hz apart) were not taken as 3 x and 5 x 100 Hz";
    }
    peaks_.clear();
    {
        const int32_t a = Peak(200.0f, 1000.0f);
        const int32_t b = Peak(500.0f, 1000.0f);
        Index();
        DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
        EXPECT_EQ(Seeded(2, a, 5, b), nullptr) << "a thirded difference seeded the even harmonic 2";
        EXPECT_EQ(Near(100.0f), 0u) << "a 100 Hz candidate came from an even low harmonic";
    }
}

TEST_F(FundamentalSearch, ALowPeakAbove3000HzSeedsOnlyALowHarmonic) {
    struct Row {
        const char* name;
        float low;
        float high;
        float f0;
        int32_t nl;
        int32_t nh;
        bool seeded;
    };
    const Row rows[] = {
        {"2700 and 3600 Hz as harmonics 3 and 4 of 900 Hz", 2700.0f, 3600.0f, 900.0f, 3, 4, true},
        {"3300 and 4400 Hz not as harmonics 3 and 4 of 1100 Hz", 3300.0f, 4400.0f, 1100.0f, 3, 4, false},
        {"3200 and 6400 Hz as harmonics 2 and 4 of 1600 Hz", 3200.0f, 6400.0f, 1600.0f, 2, 4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        peaks_.clear();
        const int32_t a = Peak(row.low, 1000.0f);
        const int32_t b = Peak(row.high, 1000.0f);
        Index();
        DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
        EXPECT_EQ(Seeded(row.nl, a, row.nh, b) != nullptr, row.seeded) << "the pair was seeded wrongly";
        EXPECT_EQ(Near(row.f0) > 0, row.seeded) << "a candidate at the pair's fundamental was made wrongly";
    }
}

TEST_F(FundamentalSearch, AHypothesisOutsideTheRangeOrOffTheGuideMakesNothing) {
    const int32_t a = Peak(300.0f, 1000.0f);
    const int32_t b = Peak(400.0f, 1000.0f);
    Index();
    struct Row {
        const char* name;
        float fmin;
        float fmax;
        float guide;
        bool seeded;
    };
    const Row rows[] = {
        {"100 Hz is the lowest sought", 100.0f, 4300.0f, 0.0f, true},
        {"1 Hz below the lowest sought", 101.0f, 4300.0f, 0.0f, false},
        {"100 Hz is the highest sought", 31.0f, 100.0f, 0.0f, true},
        {"1 Hz above the highest sought", 31.0f, 99.0f, 0.0f, false},
        {"within half a semitone of the guide", 31.0f, 4300.0f, 101.5f, true},
        {"a semitone off the guide", 31.0f, 4300.0f, 106.0f, false},
    };
    std::vector<float> guide(200, 0.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state_->fundamentalMin = row.fmin;
        state_->fundamentalMax = row.fmax;
        // Frame 40 of a block starting at run frame 100 with its first frame at 32: guide frame 108.
        state_->startFrame = 100;
        guide[108] = row.guide;
        DLGuideFrequencies = row.guide > 0.0f ? guide.data() : nullptr;
        DLGuideFrameCount = row.guide > 0.0f ? 200 : 0;
        DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
        DLGuideFrequencies = nullptr;
        DLGuideFrameCount = 0;
        EXPECT_EQ(Seeded(3, a, 4, b) != nullptr, row.seeded) << "the 100 Hz hypothesis was kept or dropped wrongly";
    }
}

TEST_F(FundamentalSearch, The3072ndRecordShowsTheMessageAndA3073rdIsDropped) {
    const int32_t a = Peak(300.0f, 1000.0f);
    const int32_t b = Peak(1700.0f, 1000.0f);
    Index();
    ClearShownMessages();
    Table().count = kMaxFrameCandidates - 1;  // 3071 free records in use
    const int32_t first[8] = {a, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_TRUE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), first, 0, -1))
        << "the 3072nd record was not written";
    EXPECT_EQ(Table().count, kMaxFrameCandidates) << "the 3072nd record did not fill the table";
    EXPECT_EQ(ShownMessageCount(), 1u) << "taking the last record showed no message (or more than one)";
    EXPECT_TRUE(LastShownMessage() == u"kDLMaxRawFundamentalCandidates") << "the wrong message was shown";
    const int32_t second[8] = {b, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_FALSE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), second, 0, -1))
        << "a 3073rd record was written";
    EXPECT_EQ(Table().count, kMaxFrameCandidates) << "the table grew past 3072";
    EXPECT_EQ(ShownMessageCount(), 1u) << "the dropped record showed a message";
    EXPECT_EQ(Table().candidates[kMaxFrameCandidates - 1].frequency, 300.0f) << "the last record was overwritten";
}

TEST_F(FundamentalSearch, AnIdenticalHypothesisIsDroppedAndARebuildKeepsItsIndex) {
    const int32_t a = Peak(200.0f, 2000.0f);
    Peak(400.0f, 1500.0f);
    Peak(600.0f, 1000.0f);
    Index();
    const int32_t seeds[8] = {a, -1, -1, -1, -1, -1, -1, -1};
    ASSERT_TRUE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, -1));
    ASSERT_EQ(Table().count, 1) << "one hypothesis should make one record";
    EXPECT_EQ(Table().candidates[0].harmonicCount, 3) << "harmonics 2 and 3 were not matched";
    EXPECT_FALSE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, -1))
        << "an identical hypothesis was written again";
    EXPECT_EQ(Table().count, 1) << "an identical hypothesis added a record";

    Table().count = 5;  // records 1..4 free, the rebuilt one at index 3
    Table().candidates[3] = DLFundamentalCandidate{};
    EXPECT_TRUE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 7, 3))
        << "the rebuild wrote nothing";
    EXPECT_EQ(Table().count, 5) << "a rebuild changed the table's count";
    EXPECT_NEAR(Table().candidates[3].frequency, 200.0f, 0.5f) << "the rebuild did not land in its own record";
    EXPECT_EQ(Table().candidates[3].pan, 7) << "the rebuild lost its pan";
}

TEST_F(FundamentalSearch, ASecondSearchMatchesThePeaksAsTheyStandThen) {
    const int32_t a = Peak(300.0f, 1000.0f);
    const int32_t b = Peak(400.0f, 1000.0f);
    const int32_t c = Peak(500.0f, 1000.0f);
    Index();
    const auto holdsAsFifth = [&] {
        uint32_t n = 0;
        for (uint32_t i = 0; i < Table().count; ++i) n += Table().candidates[i].slots[4].peak == c ? 1 : 0;
        return n;
    };
    DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
    ASSERT_NE(Seeded(3, a, 4, b), nullptr) << "300 and 400 Hz did not seed 100 Hz";
    EXPECT_GT(holdsAsFifth(), 0u) << "the 500 Hz peak was not matched as harmonic 5 of 100 Hz";

    peaks_[c].slotUseCounts[4] = 3;  // an accepted note has used it as a fifth harmonic three times
    DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
    ASSERT_NE(Seeded(3, a, 4, b), nullptr) << "300 and 400 Hz no longer seed 100 Hz";
    EXPECT_EQ(holdsAsFifth(), 0u) << "the second search matched a peak whose fifth-harmonic place is used up";
}

TEST_F(FundamentalSearch, ARebuildOfTheSameFitMatchesTakenPeaksAsAFullRebuildWould) {
    // A 150 Hz note of 12 harmonics, a weaker rival beside harmonic 10 and a peak only harmonic 12
    // reaches; what a pass takes from lies above the eight seeds, so the fit stays the record's own.
    constexpr uint8_t kTaken = 0x04;
    constexpr float kF0 = 150.0f;
    const struct {
        const char* what;
        int32_t harmonic;     // the harmonic whose peak is taken from
        float levelAfter;     // its level after the pass
        uint8_t usesAfter;    // its slot uses after the pass
    } rows[] = {
        {"harmonic 10 falls below its rival", 10, 300.0f, 1},
        {"harmonic 10's place is used up", 10, 900.0f, 3},
        {"harmonic 12 is taken whole", 12, 0.0f, 1},
        {"harmonic 11 only loses a little", 11, 700.0f, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int32_t of[13] = {};
        int32_t seeds[8];
        TwelveHarmonicNote(kF0, of, seeds);
        const int32_t rival = Peak(kF0 * 10.0f + 6.0f, 400.0f);
        Index();
        ASSERT_TRUE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, -1));
        ASSERT_TRUE(DLRebuildFundamentalCandidate(state_.get(), peaks_.data(), PeakCount(), seeds, 0, kTaken));
        ASSERT_EQ(Table().candidates[0].harmonicCount, 12) << "the note's twelve harmonics were not matched";
        ASSERT_EQ(Table().candidates[0].slots[9].peak, of[10]) << "harmonic 10 matched the rival first";

        DLSpectralPeak& taken = peaks_[static_cast<size_t>(of[row.harmonic])];
        taken.level = row.levelAfter;
        taken.slotUseCounts[row.harmonic - 1] = row.usesAfter;
        taken.flags |= kTaken;
        const DLFundamentalCandidate before = Table().candidates[0];
        Table().count = 2;
        Table().candidates[1] = DLFundamentalCandidate{};
        ASSERT_TRUE(DLRebuildFundamentalCandidate(state_.get(), peaks_.data(), PeakCount(), seeds, 0, kTaken));
        ASSERT_TRUE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, 1));
        const DLFundamentalCandidate& part = Table().candidates[0];
        const DLFundamentalCandidate& full = Table().candidates[1];
        EXPECT_EQ(std::memcmp(&part.frequency, &before.frequency, sizeof(float)), 0)
            << "the fit moved: the rebuild was not a partial one";
        EXPECT_EQ(part.harmonicCount, full.harmonicCount) << "the highest matched harmonic differs";
        EXPECT_EQ(part.amplitudeSum, full.amplitudeSum) << "the model sums differ";
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
            SCOPED_TRACE(testing::Message() << "harmonic " << k + 1);
            EXPECT_EQ(part.slots[k].peak, full.slots[k].peak) << "another peak was matched";
            EXPECT_EQ(part.slots[k].rawAmplitude, full.slots[k].rawAmplitude) << "the matched level differs";
            EXPECT_EQ(part.slots[k].amplitude, full.slots[k].amplitude) << "the model amplitude differs";
            EXPECT_EQ(std::memcmp(&part.slots[k].pitch, &full.slots[k].pitch, sizeof(float)), 0) << "the pitch differs";
        }
        if (row.harmonic == 10) {
            EXPECT_EQ(part.slots[9].peak, row.levelAfter < 400.0f || row.usesAfter > 2 ? rival : of[10])
                << "harmonic 10 did not go to the peak that scores best now";
        }

        // A harmonic whose peak carries no mark keeps its match unread: change one without marking it.
        const DLFundamentalCandidate rebuilt = part;
        for (DLSpectralPeak& p : peaks_) p.flags = 0;
        peaks_[static_cast<size_t>(of[9])].level = 100.0f;
        ASSERT_TRUE(DLRebuildFundamentalCandidate(state_.get(), peaks_.data(), PeakCount(), seeds, 0, kTaken));
        EXPECT_EQ(Table().candidates[0].slots[8].rawAmplitude, rebuilt.slots[8].rawAmplitude)
            << "an untaken harmonic was matched again (or the fit moved)";
    }
}

TEST_F(FundamentalSearch, ARebuildOfTheSameFitKeepsTheHistoryAFreshTraceGives) {
    // A 150 Hz note of 12 harmonics, held in the frame before with levels on all 48 harmonics; a pass
    // takes from a peak above the seeds, so the fit stays the record's own.
    constexpr uint8_t kTaken = 0x04;
    constexpr float kF0 = 150.0f;
    const struct {
        const char* what;
        int32_t harmonic;  // the harmonic whose peak is taken whole
        uint8_t count;     // the record's harmonics after the rebuild
    } rows[] = {
        {"harmonic 10 taken", 10, 12},
        {"the highest harmonic taken: the record counts one fewer", 12, 11},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int32_t of[13] = {};
        int32_t seeds[8];
        TwelveHarmonicNote(kF0, of, seeds);
        Index();
        DLFrameNotes& before = Table().noteWindow[0];
        before.count = 1;
        before.notes[0] = DLFrameNote{};
        before.notes[0].f0 = kF0;
        before.notes[0].valid = 1;
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
            before.notes[0].harmonics[k].amplitude = 100.0f + static_cast<float>(k);
            before.notes[0].harmonics[k].pitch = FreqToPitch(kF0 * static_cast<float>(k + 1), 440.0f);
        }
        Table().noteWindowCount = 1;
        ASSERT_TRUE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, -1));
        DLFundamentalCandidate& c = Table().candidates[0];
        ASSERT_EQ(c.harmonicCount, 12);
        DLCandidateUpdateHistory(&Table(), &c);
        ASSERT_EQ(c.historyLength, 1) << "the note of the frame before was not traced";
        const float fitted = c.frequency;

        DLSpectralPeak& taken = peaks_[static_cast<size_t>(of[row.harmonic])];
        taken.level = 0.0f;
        taken.flags |= kTaken;
        ASSERT_TRUE(DLRebuildFundamentalCandidate(state_.get(), peaks_.data(), PeakCount(), seeds, 0, kTaken));
        ASSERT_EQ(std::memcmp(&c.frequency, &fitted, sizeof(float)), 0) << "the fit moved";
        EXPECT_EQ(c.harmonicCount, row.count);
        DLFundamentalCandidate fresh = c;
        fresh.historyLength = 255;
        DLCandidateUpdateHistory(&Table(), &fresh);
        EXPECT_EQ(c.historyLength, fresh.historyLength) << "the history length differs from a fresh trace";
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
            EXPECT_EQ(c.historyMaxima[k], fresh.historyMaxima[k]) << "harmonic " << k + 1 << "'s recent maximum";
        }
    }
}

TEST_F(FundamentalSearch, EveryHarmonicOfARecordCarriesThePitchOfItsFrequency) {
    // The analysed range ends above the searched one, so only harmonics from 20 kHz on have no pitch.
    constexpr float kHighest = 20000.0f;
    const struct {
        const char* what;
        float f0;
        std::vector<float> peaks;  // the first two seed harmonics 1 and 2
    } rows[] = {
        {"100 Hz, nothing above its third harmonic", 100.0f, {100.0f, 200.0f, 300.0f}},
        {"100 Hz with a lone peak at 3 kHz", 100.0f, {100.0f, 200.0f, 3000.0f}},
        {"400 Hz, a peak near the searched range's top", 400.0f, {400.0f, 800.0f, 15600.0f}},
        {"2 kHz, harmonics past the searched range and the analysed one", 2000.0f, {2000.0f, 4000.0f, 6000.0f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        peaks_.clear();
        Table().count = 0;
        state_->run.highestFrequency = kHighest;
        for (const float f : row.peaks) Peak(f, 1000.0f);
        Index();
        const int32_t seeds[8] = {0, 1, -1, -1, -1, -1, -1, -1};
        const DLFundamentalCandidate& c = Table().candidates[0];
        const auto expectPitches = [&](const char* made) {
            SCOPED_TRACE(made);
            ASSERT_NEAR(c.frequency, row.f0, 0.5f);
            for (uint32_t n = 1; n <= kRecordHarmonics; ++n) {
                const float fn =
                    DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(n), c.inharmonicity, c.frequency);
                const float expected = fn >= kHighest ? 255.0f : DLFrequencyToPitchF(fn);
                EXPECT_EQ(c.slots[n - 1].pitch, expected) << "harmonic " << n << " at " << fn << " Hz";
            }
        };
        ASSERT_TRUE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, -1));
        expectPitches("by the search");
        Table().candidates[0].frequency += 1.0f;  // a record the fit has moved from: rebuilt in full
        ASSERT_TRUE(DLRebuildFundamentalCandidate(state_.get(), peaks_.data(), PeakCount(), seeds, 0, 0));
        expectPitches("by a full rebuild");
    }
}

TEST_F(FundamentalSearch, ARecordWrittenAgainKeepsNothingPastItsNewCount) {
    // A 150 Hz note of 12 harmonics loses harmonics 11 and 12; its record, which the clean-up had
    // filled, is written again each way a record is.
    constexpr uint8_t kTaken = 0x04;
    const struct {
        const char* what;
        int way;  // 0 a full rebuild (the fit moved), 1 the search's rebuild, 2 a rebuild of the same fit
    } rows[] = {{"a full rebuild", 0}, {"the search's rebuild", 1}, {"a rebuild of the same fit", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int32_t of[13] = {};
        int32_t seeds[8];
        TwelveHarmonicNote(150.0f, of, seeds);
        Index();
        ASSERT_TRUE(DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, -1));
        DLFundamentalCandidate& c = Table().candidates[0];
        ASSERT_EQ(c.harmonicCount, 12) << "the note's twelve harmonics were not matched";
        for (DLCandidateSlot& slot : c.slots) {
            slot.expandedAmplitude = 5.0f;
            slot.envelopeAmplitude = 5.0f;
            slot.claimedShare = 5.0f;
        }
        for (const int n : {11, 12}) {
            peaks_[static_cast<size_t>(of[n])].level = 0.0f;
            peaks_[static_cast<size_t>(of[n])].flags |= kTaken;
        }
        if (row.way == 0) c.frequency += 1.0f;
        const bool written =
            row.way == 1 ? DLFindFundamentalCandidates(state_.get(), peaks_.data(), PeakCount(), seeds, 0, 0)
                         : DLRebuildFundamentalCandidate(state_.get(), peaks_.data(), PeakCount(), seeds, 0, kTaken);
        ASSERT_TRUE(written);
        ASSERT_EQ(c.harmonicCount, 10) << "harmonics 11 and 12 are still counted";
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
            SCOPED_TRACE(testing::Message() << "harmonic " << k + 1);
            const DLCandidateSlot& slot = c.slots[k];
            if (k < 10) {
                EXPECT_EQ(slot.peak, of[k + 1]) << "a counted harmonic lost its peak";
                EXPECT_EQ(slot.secondPeak, k < 8 ? seeds[k] : -1) << "the seed peak is wrong";
                EXPECT_GT(slot.rawAmplitude, 0.0f) << "a counted harmonic lost its matched level";
            } else {
                EXPECT_EQ(slot.peak, -1) << "a harmonic past the count kept a peak";
                EXPECT_EQ(slot.secondPeak, -1) << "a harmonic past the count has a seed";
                EXPECT_EQ(slot.amplitude, 0.0f) << "a harmonic past the count kept a model amplitude";
                EXPECT_EQ(slot.rawAmplitude, 0.0f) << "a harmonic past the count kept a matched level";
            }
            EXPECT_EQ(slot.expandedAmplitude, 0.0f) << "the clean-up's expansion was kept";
            EXPECT_EQ(slot.envelopeAmplitude, 0.0f) << "the clean-up's envelope was kept";
            EXPECT_EQ(slot.claimedShare, 0.0f) << "the clean-up's claimed share was kept";
        }
    }
}

TEST_F(FundamentalSearch, ABuildMadeAgainWritesNothingAfterItOnlyAppended) {
    int32_t of[13] = {};
    int32_t seeds[8];
    TwelveHarmonicNote(100.0f, of, seeds);
    Index();
    bool overwrote = true;
    ASSERT_TRUE(Search(seeds, -1, &overwrote));
    EXPECT_FALSE(overwrote) << "a build into an empty table said it took a record's place";
    const uint16_t count = Table().count;
    const std::vector<DLFundamentalCandidate> before(Table().candidates, Table().candidates + count);
    overwrote = true;
    EXPECT_FALSE(Search(seeds, -1, &overwrote))
        << "the same build made again wrote a record";
    EXPECT_FALSE(overwrote) << "a build that wrote nothing said it took a record's place";
    ASSERT_EQ(Table().count, count) << "the same build made again added a record";
    for (uint16_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::memcmp(&before[i].frequency, &Table().candidates[i].frequency, sizeof(float)), 0)
            << "record " << i << " moved";
        EXPECT_EQ(before[i].amplitudeSum, Table().candidates[i].amplitudeSum) << "record " << i << " changed";
    }

    // Every record of the note made weaker than the build: the build takes the weakest one's place.
    for (uint16_t i = 0; i < count; ++i) Table().candidates[i].amplitudeSum = 1.0f + static_cast<float>(i);
    EXPECT_TRUE(Search(seeds, -1, &overwrote))
        << "the build did not replace a weaker record of the same peaks";
    EXPECT_TRUE(overwrote) << "a build that took a record's place did not say so";
    EXPECT_EQ(Table().count, count) << "the build appended instead of taking a record's place";
}

TEST_F(FundamentalSearch, ExtendingToHarmonicEightLeavesTheTableEveryFinishingBuildWould) {
    // Seeds at harmonics 1..7 of a 100 Hz note; harmonic 8's window holds the note's 800 Hz and two
    // more peaks, so the extension has four choices above, each finishing with the same build.
    const struct {
        const char* what;
        bool weaker;  // the table starts with the note's records made weaker than the build
    } rows[] = {{"an empty table", false}, {"a table holding weaker records of the note", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int32_t of[13] = {};
        int32_t seeds[8];
        TwelveHarmonicNote(100.0f, of, seeds);
        Peak(795.0f, 700.0f);
        Peak(805.0f, 700.0f);
        Index();
        seeds[7] = -1;
        const auto start = [&] {
            Table().count = 0;
            if (!row.weaker) return;
            ASSERT_TRUE(Search(seeds));
            for (uint16_t i = 0; i < Table().count; ++i) Table().candidates[i].amplitudeSum = 1.0f;
        };
        start();
        DLSeedSlots extended;
        std::copy(seeds, seeds + 8, extended.peak);
        DLExtendCandidate(state_.get(), peaks_.data(), PeakCount(), 1, 7, extended, 40);
        const uint16_t count = Table().count;
        const std::vector<DLFundamentalCandidate> got(Table().candidates, Table().candidates + count);

        start();
        for (int choice = 0; choice < 4; ++choice)
            Search(seeds);
        ASSERT_GT(Table().count, 0) << "the builds wrote nothing";
        ASSERT_EQ(count, Table().count) << "the extension left another number of records";
        for (uint16_t i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << "record " << i);
            const DLFundamentalCandidate& a = got[i];
            const DLFundamentalCandidate& b = Table().candidates[i];
            EXPECT_EQ(std::memcmp(&a.frequency, &b.frequency, sizeof(float)), 0) << "the fundamental differs";
            EXPECT_EQ(std::memcmp(&a.inharmonicity, &b.inharmonicity, sizeof(float)), 0) << "the fit differs";
            EXPECT_EQ(std::memcmp(&a.amplitudeSum, &b.amplitudeSum, sizeof(float)), 0) << "the score differs";
            EXPECT_EQ(a.harmonicCount, b.harmonicCount) << "the count differs";
            EXPECT_EQ(a.pan, b.pan) << "the pan differs";
            for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
                EXPECT_EQ(a.slots[k].peak, b.slots[k].peak) << "harmonic " << k + 1 << "'s peak differs";
                EXPECT_EQ(a.slots[k].secondPeak, b.slots[k].secondPeak) << "harmonic " << k + 1 << "'s seed differs";
            }
        }
    }
}

TEST_F(FundamentalSearch, ASearchDropsAWrittenHypothesisWhileItsRecordStands) {
    int32_t of[13] = {};
    int32_t seeds[8];
    TwelveHarmonicNote(100.0f, of, seeds);
    Index();
    DLHypothesisMatchesOpen(Table().matches);
    ASSERT_TRUE(Search(seeds)) << "the first try wrote nothing";
    const uint16_t count = Table().count;
    const float fundamental = Table().candidates[0].frequency;
    EXPECT_FALSE(Search(seeds)) << "a try of a hypothesis whose record stands was written again";
    EXPECT_EQ(Table().count, count) << "a try of a hypothesis whose record stands added a record";

    // Another hypothesis written over the records: the next try meets no record of its own.
    for (uint16_t i = 0; i < count; ++i) {
        Table().candidates[i].frequency = 400.0f;
        Table().candidates[i].slots[0].pitch = FreqToPitch(400.0f, 440.0f);
    }
    EXPECT_TRUE(Search(seeds)) << "a try whose record was written over was dropped";
    EXPECT_EQ(Table().count, count + 1) << "the try was not appended";
    EXPECT_EQ(Table().candidates[count].frequency, fundamental) << "the try wrote another fundamental";
    DLHypothesisMatchesClose(Table().matches);
}

TEST_F(FundamentalSearch, ASearchTriesADroppedHypothesisAfreshOnceARecordIsWrittenOver) {
    int32_t of[13] = {};
    int32_t seeds[8];
    TwelveHarmonicNote(100.0f, of, seeds);
    Index();
    DLHypothesisMatchesOpen(Table().matches);
    ASSERT_TRUE(Search(seeds)) << "the first try wrote nothing";
    const uint16_t count = Table().count;
    // The note's records moved a little and made stronger: related records that drop the next try.
    for (uint16_t i = 0; i < count; ++i) {
        Table().candidates[i].frequency += 0.01f;
        Table().candidates[i].amplitudeSum = 1e9f;
    }
    EXPECT_FALSE(Search(seeds)) << "a try under a stronger related record was written";
    for (uint16_t i = 0; i < count; ++i) Table().candidates[i].amplitudeSum = 1.0f;
    // A record written over (rebuilt in place) in the same search: the next try is judged afresh and
    // takes the place of a record grown weaker.
    const int32_t other[8] = {of[3], -1, -1, -1, -1, -1, -1, -1};
    ASSERT_TRUE(Search(other, count));
    EXPECT_TRUE(Search(seeds)) << "a try was still dropped after a record had been written over";
    EXPECT_EQ(Table().count, count) << "the try was appended instead of taking a weaker record's place";
    DLHypothesisMatchesClose(Table().matches);
}

// Three copies of a note's record (moved a little, so none is the try's own) with the sums given, scanned
// from the last: a related record at least as strong as the try drops it wherever it lies, else the try
// takes the place of the weakest related record, the later one of equals. A scan that passes over the
// records no weaker than the weakest found so far must still meet the stronger ones and the ties.
TEST_F(FundamentalSearch, ATryMeetsEveryStrongerRelatedRecordAndTakesTheWeakestOnesPlace) {
    int32_t of[13] = {};
    int32_t seeds[8];
    TwelveHarmonicNote(100.0f, of, seeds);
    Index();
    ASSERT_TRUE(Search(seeds)) << "the first try wrote nothing";
    ASSERT_EQ(Table().count, 1) << "the note should make one record";
    const DLFundamentalCandidate written = Table().candidates[0];
    const float own = written.amplitudeSum;  // the try's own score: a tie of the same peaks
    constexpr float kStrong = 1e9f;
    constexpr int32_t kDropped = -1;
    struct Case {
        const char* what;
        float sums[3];
        int32_t taken;  // the record written over, kDropped when the try is dropped
    };
    const Case cases[] = {
        {"a stronger record below the weakest", {kStrong, 1.0f, 2.0f}, kDropped},
        {"a stronger record below two of equal sums", {kStrong, 2.0f, 2.0f}, kDropped},
        {"a tie of the same peaks below the weakest", {own, 1.0f, 2.0f}, kDropped},
        {"the weakest first", {0.5f, 2.0f, 1.0f}, 0},
        {"the weakest in the middle", {2.0f, 0.5f, 1.0f}, 1},
        {"equals: the later one", {1.0f, 2.0f, 1.0f}, 2},
        {"the weakest last", {2.0f, 3.0f, 1.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table().count = 3;
        for (int32_t i = 0; i < 3; ++i) {
            DLFundamentalCandidate& record = Table().candidates[i];
            record = written;
            record.frequency += 0.01f * static_cast<float>(i + 1);
            record.amplitudeSum = c.sums[i];
        }
        EXPECT_EQ(Search(seeds), c.taken != kDropped) << "the try was written or dropped wrongly";
        EXPECT_EQ(Table().count, 3) << "the try was appended";
        for (int32_t i = 0; i < 3; ++i) {
            const bool taken = i == c.taken;
            EXPECT_EQ(Table().candidates[i].frequency == written.frequency, taken) << "record " << i;
            EXPECT_EQ(Table().candidates[i].amplitudeSum, taken ? own : c.sums[i]) << "record " << i;
        }
    }
}

// A stronger record of the note's peaks drops the try; one that parts from it in a single slot of their
// reach (the higher of the two counts) is unrelated, wherever that slot lies, and the try is appended.
// A slot the record leaves empty, or one past both counts, parts nothing.
TEST_F(FundamentalSearch, ARecordPartingFromATryInAnyOneSlotOfTheirReachIsUnrelated) {
    int32_t of[13] = {};
    int32_t seeds[8];
    TwelveHarmonicNote(100.0f, of, seeds);
    Index();
    ASSERT_TRUE(Search(seeds)) << "the first try wrote nothing";
    ASSERT_EQ(Table().count, 1) << "the note should make one record";
    const DLFundamentalCandidate written = Table().candidates[0];
    const int32_t count = written.harmonicCount;
    ASSERT_GE(count, 3) << "the note matched too few harmonics";
    ASSERT_LT(count, 40) << "the note left no slot past its count";
    struct Case {
        const char* what;
        int32_t slot;
        int32_t peak;      // what the record's slot holds instead
        int32_t recordCount;
        bool related;
    };
    const int32_t other = of[12];
    const Case cases[] = {
        {"the first slot parts", 0, other == written.slots[0].peak ? of[11] : other, count, false},
        {"the try's top slot parts", count - 1, other == written.slots[count - 1].peak ? of[11] : other, count, false},
        {"a slot past the try's count within the record's", count, other, count + 1, false},
        {"the record's top slot of a longer count parts", count + 5, other, count + 6, false},
        {"the record leaves a slot empty", 1, -1, count, true},
        {"a slot past both counts", count + 1, other, count, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table().count = 1;
        DLFundamentalCandidate& record = Table().candidates[0];
        record = written;
        record.frequency += 0.01f;
        record.amplitudeSum = 1e9f;
        record.slots[c.slot].peak = c.peak;
        record.harmonicCount = static_cast<uint8_t>(c.recordCount);
        EXPECT_EQ(Search(seeds), !c.related) << "a stronger record was passed over, or an unrelated one dropped the try";
        EXPECT_EQ(Table().count, c.related ? 1 : 2) << "the try was appended wrongly";
        EXPECT_EQ(Table().candidates[0].amplitudeSum, 1e9f) << "the stronger record was written over";
    }
}

}  // namespace
