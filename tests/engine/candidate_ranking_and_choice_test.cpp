// Ranking, clean-up and choice of a frame's candidates: near-duplicates (the higher ranked stays, opposite
// pans never merge, a record built again is compared with the survivors of the removal before), pruning by the notes already taken, the cap of ten claims per peak and harmonic,
// a peak shared between one candidate's harmonic (its last too) and another's fundamental, every record that gave up
// shares shaped from its final remainders, a record shaped anew from its amplitudes as they stand at
// each clean-up (nothing left past its count), and the choice of the next candidate with its
// threshold and residual score, a candidate that only echoes a stronger note's upper harmonics, and an
// octave struck over a held note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "candidate_state_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/candidate_choice.h"
#include "engine/analysis/candidate_ranking.h"
#include "engine/analysis/harmonic_series_shaping.h"

namespace {

using CandidateRanking = CandidateStateFixture;

// Makes the note window one entry per character of entries: 'x' an entry holding one note on c's
// fundamental and pitch, '.' an empty one. The note's harmonic k stands at 100 k + 50 e in entry e.
void FillNoteWindow(DLCandidateState& ctx, const DLFundamentalCandidate& c, const char* entries) {
    const uint32_t count = static_cast<uint32_t>(std::strlen(entries));
    ctx.noteWindowCount = count;
    for (uint32_t e = 0; e < count; ++e) {
        DLFrameNotes& entry = ctx.noteWindow[e];
        entry = DLFrameNotes{};
        if (entries[e] != 'x') continue;
        entry.count = 1;
        entry.notes[0].f0 = c.frequency;
        entry.notes[0].valid = 1;
        entry.notes[0].harmonics[0].pitch = c.slots[0].pitch;
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
            entry.notes[0].harmonics[k].amplitude = 100.0f * static_cast<float>(k + 1) + 50.0f * static_cast<float>(e);
        }
    }
}

TEST_F(CandidateRanking, OfTwoCloseCandidatesTheHigherRankedStays) {
    Add(200.0f, {100.0f, 100.0f});
    DLFundamentalCandidate* strong = Add(203.0f, {400.0f, 400.0f});
    DLRankCandidates(&ctx_);
    ASSERT_EQ(ctx_.count, 1) << "two candidates a fraction of a semitone apart were both kept";
    EXPECT_EQ(&ctx_.candidates[ctx_.order[0]], strong) << "the weaker candidate survived the merge";
    EXPECT_EQ(ctx_.frameCandidateTotal, 2) << "the frame's candidate total counts before the merge";
}

TEST_F(CandidateRanking, CandidatesOnOppositeSidesOfTheStereoImageNeverMerge) {
    Add(200.0f, {100.0f, 100.0f}, {}, -30000);
    Add(200.0f, {400.0f, 400.0f}, {}, 30000);
    DLRankCandidates(&ctx_);
    EXPECT_EQ(ctx_.count, 2) << "candidates 60000 apart in pan were merged";
}

TEST_F(CandidateRanking, ARecordBuiltAgainNearASurvivorIsMergedWhicheverRanksHigher) {
    const struct {
        const char* what;
        float rebuiltLevel;  // the rebuilt record's amplitudes; the survivor near it has 300
        bool rebuiltStays;
    } rows[] = {{"the rebuilt record ranks above", 500.0f, true}, {"the rebuilt record ranks below", 100.0f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ctx_.count = 0;
        DLFundamentalCandidate* survivor = Add(200.0f, {300.0f, 300.0f});
        Add(450.0f, {400.0f, 400.0f});
        DLFundamentalCandidate* rebuilt = Add(320.0f, {row.rebuiltLevel, row.rebuiltLevel});
        DLRankCandidates(&ctx_);
        ASSERT_EQ(ctx_.count, 3) << "candidates far apart were merged";
        // Built again from fewer peaks, the record now lies a fraction of a semitone from the survivor.
        rebuilt->frequency = 202.0f;
        rebuilt->slots[0].pitch = FreqToPitch(202.0f, 440.0f);
        rebuilt->flags = kCandidateNew;
        DLRemoveDuplicateCandidates(&ctx_);
        ASSERT_EQ(ctx_.count, 2) << "a rebuilt record near a survivor was not merged with it";
        bool rebuiltKept = false;
        bool survivorKept = false;
        for (uint32_t p = 0; p < ctx_.count; ++p) {
            rebuiltKept = rebuiltKept || &ctx_.candidates[ctx_.order[p]] == rebuilt;
            survivorKept = survivorKept || &ctx_.candidates[ctx_.order[p]] == survivor;
        }
        EXPECT_EQ(rebuiltKept, row.rebuiltStays) << "the lower ranked of the two stayed";
        EXPECT_NE(rebuiltKept, survivorKept) << "both or neither of the two stayed";
    }
}

TEST_F(CandidateRanking, PruningFollowsTheNotesAlreadyTaken) {
    struct Row { uint32_t taken; uint16_t left; };
    const Row rows[] = {{11, 4}, {12, 3}, {15, 3}, {16, 2}, {19, 2}, {20, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.taken << " notes taken");
        ctx_.count = 0;
        for (float f : {450.0f, 550.0f, 700.0f, 800.0f}) Add(f, {100.0f});
        ctx_.DLNotesTaken = r.taken;
        DLPruneCandidatesByNoteCount(&ctx_);
        EXPECT_EQ(ctx_.count, r.left) << "candidates left of 450, 550, 700 and 800 Hz";
        for (uint32_t p = 1; p < ctx_.count; ++p)
            EXPECT_LT(ctx_.candidates[ctx_.order[p - 1]].frequency, ctx_.candidates[ctx_.order[p]].frequency)
                << "pruning changed the order of the survivors";
    }
}

TEST_F(CandidateRanking, APeakKeepsOnlyTenClaimsPerHarmonic) {
    for (int i = 0; i < 12; ++i) Add(100.0f + static_cast<float>(i), {10.0f, 10.0f}, {-1, 5});
    DLBuildPeakClaims(&ctx_, 8);
    const int16_t* places = DLPeakClaimsOf(&ctx_, 5, 1);
    ASSERT_EQ(DLPeakClaimCount(&ctx_, 5, 1), 10u) << "claims of peak 5, harmonic 2";
    for (int16_t i = 0; i < 10; ++i) EXPECT_EQ(places[i], i) << "claim place " << i << " of peak 5, harmonic 2";
    EXPECT_EQ(DLPeakClaimCount(&ctx_, 5, 0), 0u) << "no candidate claimed peak 5 as its fundamental";
    EXPECT_EQ(DLPeakClaimCount(&ctx_, 6, 1), 0u) << "an unclaimed peak holds claims";
}

TEST_F(CandidateRanking, APeakThatIsOnesSecondHarmonicAndAnothersFundamentalIsSharedOut) {
    // Peaks 0..8 at 100, 200, 300, 400, 500, 600, 800, 1000, 1200 Hz. The low candidate counts six
    // harmonics, or only two: the shared one is then its last.
    const struct {
        const char* name;
        std::vector<float> amps;
    } lows[] = {{"six harmonics", {1000.0f, 1000.0f, 600.0f, 400.0f, 300.0f, 200.0f}},
                {"the shared harmonic the last", {1000.0f, 1000.0f}}};
    const std::vector<int32_t> lowPeaks = {0, 1, 2, 3, 4, 5};
    for (const auto& row : lows) {
        SCOPED_TRACE(row.name);
        ctx_.count = 0;
        ctx_.candidates[0] = DLFundamentalCandidate{};
        Add(100.0f, row.amps, lowPeaks);
        DLCleanCandidates(&ctx_, 30, 0);
        const float alone = ctx_.candidates[0].slots[1].amplitude;
        ASSERT_GT(alone, 0.0f) << "the low candidate's second harmonic vanished without a rival";

        ctx_.count = 0;
        ctx_.candidates[0] = DLFundamentalCandidate{};
        ctx_.candidates[1] = DLFundamentalCandidate{};
        DLFundamentalCandidate* low = Add(100.0f, row.amps, lowPeaks);
        Add(200.0f, {1000.0f, 2000.0f, 1500.0f, 1200.0f, 1000.0f, 800.0f}, {1, 3, 5, 6, 7, 8});
        DLCleanCandidates(&ctx_, 30, 0);
        ASSERT_EQ(ctx_.count, 2) << "both candidates stay";
        EXPECT_GT(low->slots[1].claimedShare, 0.0f) << "the higher candidate claimed none of the shared peak";
        EXPECT_LT(low->slots[1].amplitude, 0.5f * alone)
            << "the low candidate kept the shared peak although the higher one's series supports it";
    }
}

TEST_F(CandidateRanking, EveryRecordGivingUpASharePassesOnShapedFromItsFinalRemainders) {
    // Peak p lies at 20p Hz. The records at 80 and 100 Hz share harmonics with those at 200, 300 and
    // 400 Hz, and both give up what the 400 Hz fundamental supports, the later one more: a record gives
    // up shares again after it was shaped anew.
    const auto series = [](float f0, size_t count) {
        std::vector<int32_t> peaks;
        for (size_t k = 1; k <= count; ++k) peaks.push_back(static_cast<int32_t>(f0 * static_cast<float>(k) / 20.0f));
        return peaks;
    };
    Add(80.0f, {6000.0f, 1500.0f, 1500.0f, 2500.0f, 2500.0f, 2500.0f, 1500.0f, 1500.0f, 1500.0f, 1500.0f, 1500.0f,
                 1500.0f, 1500.0f, 1500.0f, 1500.0f, 1500.0f},
        series(80.0f, 16));
    Add(100.0f,
        {6000.0f, 1000.0f, 1000.0f, 1200.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f},
        series(100.0f, 12));
    Add(200.0f, {5000.0f, 1500.0f, 1200.0f, 1000.0f, 800.0f, 600.0f}, series(200.0f, 6));
    Add(300.0f, {5000.0f, 1200.0f, 1000.0f, 800.0f}, series(300.0f, 4));
    Add(400.0f, {5000.0f, 1000.0f, 800.0f}, series(400.0f, 3));
    DLCleanCandidates(&ctx_, 70, 0);
    ASSERT_EQ(ctx_.count, 5) << "a record was dropped";
    uint32_t giving = 0;
    for (uint32_t i = 0; i < 5; ++i) {
        const DLFundamentalCandidate& c = ctx_.candidates[i];
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz");
        const int32_t n = c.harmonicCount;
        bool gave = false;
        float r[kRecordHarmonics] = {};
        for (int32_t k = 0; k < n; ++k) {
            gave = gave || c.slots[k].claimedShare > 0.0f;
            r[k] = std::max(0.0f, DLCompressAmplitude(c.slots[k].expandedAmplitude - c.slots[k].claimedShare));
        }
        if (!gave) continue;
        ++giving;
        float bound[kRecordHarmonics] = {};
        float envelope[kRecordHarmonics] = {};
        DLPickPeaks(block_->run, r, bound, n, 0, c.frequency);
        DLHarmonicEnvelopeLimit(r, envelope, n);
        for (int32_t k = 0; k < n; ++k) {
            EXPECT_EQ(c.slots[k].envelopeAmplitude, envelope[k])
                << "harmonic " << k + 1 << "'s envelope is not that of the final remainders";
            EXPECT_LE(c.slots[k].amplitude, bound[k])
                << "harmonic " << k + 1 << " is above the shaping of its final remainders";
        }
    }
    EXPECT_GE(giving, 2u) << "too few records gave up a share for this case to show anything";
}

TEST_F(CandidateRanking, EachCleanUpShapesARecordFromItsAmplitudesAsTheyStandThen) {
    // One record, rewritten before each clean-up: the same amplitudes again (a fresh record whose
    // expanded amplitudes start empty), then one harmonic changed, then unchanged, then a harmonic
    // more (one the earlier shapings never saw) and fewer again with the last one changed.
    const std::vector<float> a = {900.0f, 300.0f, 700.0f, 100.0f, 500.0f, 50.0f, 400.0f};
    std::vector<float> b = a;
    b[3] = 650.0f;
    std::vector<float> longer = b;
    longer.push_back(250.0f);
    std::vector<float> shorter = b;
    shorter.pop_back();
    shorter.back() = 75.0f;
    const struct {
        const char* name;
        const std::vector<float>* amps;
    } steps[] = {{"first", &a},         {"the same again", &a},        {"harmonic 4 raised", &b},
                 {"unchanged", &b},     {"a harmonic more", &longer},  {"two fewer, the last changed", &shorter}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ctx_.count = 0;
        ctx_.candidates[0] = DLFundamentalCandidate{};  // written anew, as the search writes a record
        DLFundamentalCandidate* c = Add(150.0f, *step.amps);
        ASSERT_NE(c, nullptr);
        c->flags = 0;
        DLCleanCandidates(&ctx_, 12, 0);
        ASSERT_EQ(ctx_.count, 1);
        const int32_t n = static_cast<int32_t>(step.amps->size());
        float shaped[kRecordHarmonics] = {};
        float envelope[kRecordHarmonics] = {};
        float wide[kRecordHarmonics] = {};
        DLPickPeaks(block_->run, step.amps->data(), shaped, n, 0, 150.0f);
        DLHarmonicEnvelopeLimit(step.amps->data(), envelope, n);
        DLPickPeaks(block_->run, step.amps->data(), wide, n, 1, 150.0f);
        float sum = 0.0f;
        for (int32_t k = 0; k < n; ++k) {
            EXPECT_EQ(c->slots[k].amplitude, shaped[k]) << "harmonic " << k + 1 << " was shaped from other amplitudes";
            EXPECT_EQ(c->slots[k].envelopeAmplitude, envelope[k]) << "harmonic " << k + 1 << "'s envelope";
            EXPECT_EQ(c->slots[k].expandedAmplitude, DLExpandAmplitude((*step.amps)[k]))
                << "harmonic " << k + 1 << "'s expanded amplitude";
            sum += std::min(wide[k], shaped[k]);
        }
        EXPECT_EQ(c->amplitudeSum, sum) << "the final sum was taken from other amplitudes";
    }
}

TEST_F(CandidateRanking, ACleanUpLeavesNothingInTheSlotsPastARecordsCount) {
    // A record counting five harmonics whose slots 6 to 8 still hold levels and a share of an earlier
    // write, in each of the first and a later clean-up (the shaping memo answers the second).
    DLFundamentalCandidate* c = Add(150.0f, {900.0f, 300.0f, 700.0f, 100.0f, 500.0f, 50.0f, 400.0f, 200.0f});
    ASSERT_NE(c, nullptr);
    c->flags = 0;
    for (const char* pass : {"first clean-up", "a later clean-up"}) {
        SCOPED_TRACE(pass);
        c->harmonicCount = 5;
        for (uint32_t k = 5; k < 8; ++k) {
            c->slots[k].amplitude = 70.0f;
            c->slots[k].envelopeAmplitude = 60.0f;
            c->slots[k].claimedShare = 50.0f;
        }
        DLCleanCandidates(&ctx_, 12, 0);
        ASSERT_EQ(ctx_.count, 1);
        EXPECT_GT(c->slots[4].amplitude, 0.0f) << "the last counted harmonic lost its amplitude";
        for (uint32_t k = 5; k < kRecordHarmonics; ++k) {
            EXPECT_EQ(c->slots[k].amplitude, 0.0f) << "harmonic " << k + 1 << " past the count kept an amplitude";
            EXPECT_EQ(c->slots[k].envelopeAmplitude, 0.0f) << "harmonic " << k + 1 << " past the count kept an envelope";
            EXPECT_EQ(c->slots[k].claimedShare, 0.0f) << "harmonic " << k + 1 << " past the count kept a share";
        }
    }
}

TEST_F(CandidateRanking, AKnownHistoryIsNotTracedAgain) {
    DLFundamentalCandidate* c = Add(200.0f, {100.0f});
    c->flags = 1;
    c->historyLength = 4;
    ctx_.noteWindowCount = 1;
    ctx_.noteWindow[0].count = 1;
    ctx_.noteWindow[0].notes[0].f0 = 200.0f;
    ctx_.noteWindow[0].notes[0].valid = 1;
    ctx_.noteWindow[0].notes[0].harmonics[0].pitch = c->slots[0].pitch;
    DLCandidateUpdateHistory(&ctx_, c);
    EXPECT_EQ(c->historyLength, 4) << "a computed history was traced again";
    c->historyLength = 255;
    DLCandidateUpdateHistory(&ctx_, c);
    EXPECT_EQ(c->historyLength, 1) << "a note in the most recent entry continues the candidate";
}

TEST_F(CandidateRanking, HistoryForgivesOneMissOnceThreeEntriesAfterItMatch) {
    DLFundamentalCandidate* c = Add(200.0f, {100.0f});
    struct Row { const char* entries; uint8_t length; };  // 'x' an entry with the note, '.' one without
    const Row rows[] = {
        {"x.xxx.x", 7}, {"x.x.xxx", 3}, {".xxxxxx", 0}, {"xxxx..x", 4}, {"xxxxxxx", 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entries);
        FillNoteWindow(ctx_, *c, r.entries);
        EXPECT_EQ(DLTraceCandidateHistory(&ctx_, c, nullptr, 7), r.length) << "frames the candidate continues";
    }
}

TEST_F(CandidateRanking, AHistoryTakesItsMaximaFromTheFirstTenthOfASecondAndItsLengthFromTheWholeWindow) {
    DLFundamentalCandidate* c = Add(200.0f, {100.0f, 100.0f, 100.0f});
    // The note grows louder entry by entry, so a maximum taken beyond the first 0.1 s (9 entries) would
    // exceed every one within it.
    struct Row { const char* entries; uint8_t length; };  // 'x' an entry with the note, '.' one without
    const Row rows[] = {
        {"xxxxxxxxxxxxxxxxxx", 18}, {"xx.xxxxxxxxxx.xxxx", 18}, {"xxxxx..xxxxxxxxxxx", 5}, {".xxxxxxxxxxxxxxxxx", 0},
    };
    ASSERT_EQ(DLCandidateFramesFor(&ctx_, 0.1), 9u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entries);
        FillNoteWindow(ctx_, *c, r.entries);
        float expected[kRecordHarmonics];
        const uint8_t length = DLTraceCandidateHistory(&ctx_, c, nullptr, 18);
        DLTraceCandidateHistory(&ctx_, c, expected, 0);
        c->historyLength = 255;
        DLCandidateUpdateHistory(&ctx_, c);
        EXPECT_EQ(c->historyLength, r.length) << "frames the candidate continues";
        EXPECT_EQ(c->historyLength, length) << "the length differs from a trace of the whole window";
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
            EXPECT_EQ(c->historyMaxima[k], expected[k]) << "harmonic " << k + 1 << "'s maximum, against a 0.1 s trace";
        }
        // Entry 8 is the last of the tenth of a second: its decayed level bounds harmonic 1's maximum.
        const float last = static_cast<float>(DLDecayFactor(8)) * (100.0f + 50.0f * 8.0f);
        EXPECT_LE(c->historyMaxima[0], last) << "a maximum came from beyond 0.1 s";
    }
}

using CandidateChoice = CandidateStateFixture;

TEST_F(CandidateChoice, NothingUnderTheUpperLimitIsNoChoice) {
    DLFundamentalCandidate* c = Add(1200.0f, {500.0f});
    c->amplitudeSum = 500.0f;
    ctx_.upperFrequencyLimit = 1100.0f;
    uint8_t verdict = 9;
    EXPECT_EQ(DLPickBestCandidate(&ctx_, nullptr, 0, &verdict), nullptr) << "a candidate above the limit was chosen";
    EXPECT_EQ(verdict, 0) << "verdict without a choice";
    ctx_.upperFrequencyLimit = 1200.0f;
    EXPECT_EQ(DLPickBestCandidate(&ctx_, nullptr, 0, &verdict), c) << "a candidate at the limit was not chosen";
    EXPECT_EQ(verdict, kCandidateAccepted) << "a sum of 500 with no notes taken beats the floor of 200";
    c->amplitudeSum = 0.0f;
    EXPECT_EQ(DLPickBestCandidate(&ctx_, nullptr, 0, &verdict), nullptr) << "a sum of 0 won";
}

TEST_F(CandidateChoice, ThresholdAndScoreOutsideVoiceAndWideMode) {
    DLFundamentalCandidate* c = Add(440.0f, {60.0f, 40.0f});
    c->historyLength = 3;
    EXPECT_FLOAT_EQ(DLCandidateThreshold(block_->run, c, nullptr, 0), 32.0f) << "three frames of history lower the bar to 32";
    c->historyLength = 2;
    EXPECT_FLOAT_EQ(DLCandidateThreshold(block_->run, c, nullptr, 0), 200.0f) << "the threshold is at least 200";

    DLHarmonicGroup note{};
    note.frequency = 220.0f;
    note.harmonics[0].pitch = FreqToPitch(220.0f, 440.0f);
    for (uint32_t k = 0; k < kRecordHarmonics; ++k) note.harmonics[k].level = 100.0f;
    EXPECT_FLOAT_EQ(DLCandidateThreshold(block_->run, c, &note, 1), 360.0f) << "7.5 % of a lower note of strength 4800";
    EXPECT_FLOAT_EQ(DLCandidateResidualScore(block_->run, c, &note, 1), 100.0f) << "outside the modes the score is the plain sum";
}

TEST_F(CandidateChoice, ANoteOnTheOtherSideOfTheStereoImageExplainsNothing) {
    block_->run.modeVoice = 1;
    block_->run.channelGroups = 3;  // a stereo run
    AnalysisChannelSlots = 3;
    DLFundamentalCandidate* c = Add(440.0f, {300.0f, 200.0f}, {0, 1}, 32767);
    DLHarmonicGroup note{};
    note.frequency = 440.0f;
    note.pan = -32767;
    note.harmonics[0].pitch = c->slots[0].pitch;
    note.harmonics[1].pitch = c->slots[1].pitch;
    EXPECT_FLOAT_EQ(DLCandidateResidualScore(block_->run, c, &note, 1), 500.0f)
        << "a note on the opposite side took something from the candidate";
}

// A found note at 196 Hz whose harmonics were made of peaks 0..15 (harmonic n from peak n - 1), each
// at level 1000, lasting five frames.
DLHarmonicGroup EchoedNote() {
    DLHarmonicGroup note{};
    note.frequency = 196.0f;
    note.kind = 1;
    note.origin = kCandidateAccepted;
    note.continuityCount = 5;
    for (uint32_t k = 0; k < 16; ++k) {
        note.harmonics[k].frequency = 196.0f * static_cast<float>(k + 1);
        note.harmonics[k].pitch = FreqToPitch(note.harmonics[k].frequency, 440.0f);
        note.harmonics[k].level = 1000.0f;
        note.harmonics[k].sourcePeaks[0] = static_cast<int32_t>(k);
        for (uint32_t i = 1; i < 8; ++i) note.harmonics[k].sourcePeaks[i] = -1;
        note.harmonics[k].sourceCount = 1;
    }
    return note;
}

TEST_F(CandidateChoice, ACandidateOnlyEchoingAStrongerNotesHarmonicsIsNoNoteOfItsOwn) {
    // The candidate at four times the note's fundamental matches the note's harmonics 4, 8, 12 and 16
    // (peaks 3, 7, 11 and 15); the note's strength is 16000, its harmonic 4 stands at 1000.
    struct Row {
        const char* what;
        float f0;
        std::vector<float> amps;
        std::vector<int32_t> peaks;
        uint8_t history;
        bool voice;
        bool echo;
        uint32_t window = 17;  // the note window's entries
    };
    const Row rows[] = {
        {"on harmonic 4, all peaks shared, a quarter as strong", 784.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 15}, 0, false, true},
        {"a few cents off harmonic 4", 790.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 15}, 0, false, true},
        {"between harmonics 4 and 5", 880.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 15}, 0, false, false},
        {"a lone peak, as a pure tone has", 784.0f, {900.0f}, {3}, 0, false, false},
        {"standing above the note's own harmonic 4", 784.0f, {1200.0f, 700.0f, 500.0f, 400.0f}, {3, 7, 11, 15}, 0, false, false},
        {"a peak of its own", 784.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 20}, 0, false, false},
        {"more than a quarter of the note's strength", 784.0f, {900.0f, 2000.0f, 1200.0f, 600.0f}, {3, 7, 11, 15}, 0, false, false},
        {"sounding for longer than the note", 784.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 15}, 6, false, false},
        {"sounding as long as the note", 784.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 15}, 5, false, true},
        {"held through the whole note window, which the note's history fills too", 784.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 15}, 5, false, false, 5},
        {"in voice mode, where the residual score weighs the note", 784.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 15}, 0, true, false},
        {"on the note's fundamental", 196.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {0, 1, 2, 3}, 0, false, false},
    };
    const DLHarmonicGroup note = EchoedNote();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ctx_.count = 0;
        block_->run.modeVoice = r.voice ? 1 : 0;
        DLFundamentalCandidate* c = Add(r.f0, r.amps, r.peaks);
        c->historyLength = r.history;
        c->amplitudeSum = 1.0e6f;  // the strongest, whatever the table holds
        EXPECT_EQ(DLIsHarmonicEcho(block_->run, c, &note, 1, r.window), r.echo);
        uint8_t verdict = 9;
        ASSERT_EQ(DLPickBestCandidate(&ctx_, &note, 1, &verdict), c);
        if (r.echo) {
            EXPECT_EQ(verdict, 0) << "an echo was taken for a note of its own";
        }
    }
    block_->run.modeVoice = 0;
    ctx_.count = 0;
    DLFundamentalCandidate* c = Add(784.0f, {900.0f, 1000.0f, 800.0f, 600.0f}, {3, 7, 11, 15});
    c->historyLength = 0;
    c->amplitudeSum = 3300.0f;
    uint8_t verdict = 9;
    ASSERT_EQ(DLPickBestCandidate(&ctx_, nullptr, 0, &verdict), c);
    EXPECT_EQ(verdict, kCandidateAccepted) << "without the note the same candidate is a note of its own";
}

TEST_F(CandidateChoice, AnOctaveStruckOverAHeldNoteKeepsTheEvenHarmonicsRise) {
    // A held G3 whose even harmonics rise well above their recent maxima while its odd ones stay: the rise
    // is a G4 struck over it, which goes first when it is a note of its own.
    const std::vector<float> before = {600.0f, 300.0f, 500.0f, 300.0f, 400.0f, 300.0f};
    struct Row {
        const char* what;
        std::vector<float> held;
        uint8_t heldHistory;
        std::vector<float> up;
        bool upFirst;
    };
    const Row rows[] = {
        {"even harmonics rose, odd ones held", {600.0f, 800.0f, 500.0f, 800.0f, 400.0f, 700.0f}, 10, {800.0f, 800.0f, 700.0f}, true},
        {"the whole note swelled", {1000.0f, 800.0f, 900.0f, 800.0f, 800.0f, 700.0f}, 10, {800.0f, 800.0f, 700.0f}, false},
        {"even harmonics as before", {600.0f, 320.0f, 500.0f, 320.0f, 400.0f, 300.0f}, 10, {800.0f, 800.0f, 700.0f}, false},
        {"the lower note began only two frames ago", {600.0f, 800.0f, 500.0f, 800.0f, 400.0f, 700.0f}, 2, {800.0f, 800.0f, 700.0f}, false},
        {"the octave above is too weak for a note", {600.0f, 800.0f, 500.0f, 800.0f, 400.0f, 700.0f}, 10, {60.0f, 50.0f, 40.0f}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ctx_.count = 0;
        DLFundamentalCandidate* held = Add(196.0f, r.held, {0, 1, 2, 3, 4, 5});
        held->historyLength = r.heldHistory;
        std::copy(before.begin(), before.end(), held->historyMaxima);
        held->amplitudeSum = 1.0e6f;
        DLFundamentalCandidate* up = Add(392.0f, r.up, {1, 3, 5});
        up->historyLength = 2;
        up->amplitudeSum = 2300.0f;
        uint8_t verdict = 9;
        EXPECT_EQ(DLPickBestCandidate(&ctx_, nullptr, 0, &verdict), r.upFirst ? up : held);
        EXPECT_EQ(verdict, kCandidateAccepted);
    }
}

}  // namespace
