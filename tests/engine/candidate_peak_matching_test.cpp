// Matching a candidate's harmonics to a frame's peaks: each harmonic takes the best-fitting peak near
// its frequency on a compatible pan side, kept slots stay, unmatched slots get their harmonic's pitch,
// and the bucket start of a frequency in the frequency-ordered peaks.
#include <gtest/gtest.h>

#include <vector>

#include "candidate_state_fixture.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/harmonic_model_weights.h"
#include "engine/analysis/index_sorts.h"

namespace {

// Collects hand-made spectral peaks and checks how a candidate's harmonic slots are tied to them,
// and where a frequency's bucket begins among the ordered peaks. Tests add peaks first, then pass
// the whole list to the matcher or the indexer. Slots refer to peaks by their place in that list,
// so the order of the AddPeak calls fixes the expected numbers.
class CandidatePeakMatching : public CandidateStateFixture {
protected:
    void AddPeak(float f, float level, int16_t pan = 0) {
        DLSpectralPeak p{};
        p.frequency = f;
        p.pitch = FreqToPitch(f, 440.0f);
        p.level = level;
        p.pan = pan;
        peaks_.push_back(p);
    }
    std::vector<DLSpectralPeak> peaks_;
};

TEST_F(CandidatePeakMatching, HarmonicsTakeTheirPeaksOnACompatibleSide) {
    // The peaks are deliberately out of frequency order: the slots must hold list positions, not
    // ranks by frequency.
    AddPeak(600.0f, 800.0f);             // 0: harmonic 3
    AddPeak(200.0f, 1000.0f);            // 1: harmonic 1
    AddPeak(400.0f, 900.0f, 32767);      // 2: harmonic 2, on the far side
    AddPeak(401.0f, 300.0f);             // 3: harmonic 2, near
    AddPeak(1000.0f, 500.0f);            // 4: harmonic 5
    AddPeak(700.0f, 500.0f);             // 5: between harmonics 3 and 4
    // The candidate's pan is -4767, which is 4767 away from the centred peaks but 37534 from peak
    // 2. That rules out the louder, exact 400 Hz peak and leaves harmonic 2 the one at 401 Hz.
    DLFundamentalCandidate* c = DLAddCandidate(&ctx_, -32767 + 28000, 200.0f, 0.0f);
    DLMatchCandidatePeaks(&ctx_, c, peaks_.data(), static_cast<uint32_t>(peaks_.size()), 0);
    EXPECT_EQ(c->slots[0].peak, 1) << "the fundamental's peak";
    EXPECT_EQ(c->slots[1].peak, 3) << "the second harmonic took the peak on the far side of the stereo image";
    EXPECT_EQ(c->slots[2].peak, 0) << "the third harmonic's peak";
    EXPECT_EQ(c->slots[3].peak, -1) << "the fourth harmonic matched without a peak near 800 Hz";
    EXPECT_EQ(c->slots[4].peak, 4) << "the fifth harmonic's peak";
    // The gap at harmonic 4 neither ends the count nor lowers it.
    EXPECT_EQ(c->harmonicCount, 5) << "the count is the last matched harmonic";
    EXPECT_FLOAT_EQ(c->slots[0].amplitude, 1000.0f) << "an exact match keeps the peak's amplitude";
    EXPECT_GT(c->slots[1].amplitude, 0.0f) << "a close match keeps part of the peak's amplitude";
    EXPECT_LT(c->slots[1].amplitude, 300.0f) << "a match 1 Hz off kept the full amplitude";
    EXPECT_FLOAT_EQ(c->slots[1].rawAmplitude, c->slots[1].amplitude) << "raw amplitude is the matched amplitude";
    EXPECT_NEAR(c->slots[3].pitch, FreqToPitch(800.0f, 440.0f), 1e-4f) << "an unmatched slot has its harmonic's pitch";
    EXPECT_EQ(c->slots[5].secondPeak, -1) << "second peak index not cleared";

    // Keeping all slots changes no match.
    c->slots[0].amplitude = 7.0f;
    DLMatchCandidatePeaks(&ctx_, c, peaks_.data(), static_cast<uint32_t>(peaks_.size()), kRecordHarmonics);
    EXPECT_FLOAT_EQ(c->slots[0].amplitude, 7.0f) << "a kept slot was matched again";
    EXPECT_EQ(c->harmonicCount, 5) << "the kept slots' last peak sets the count";
}

TEST_F(CandidatePeakMatching, BucketStartClampsToTheLastBucket) {
    AddPeak(20.0f, 1.0f);
    AddPeak(120.0f, 1.0f);
    AddPeak(16100.0f, 1.0f);
    // The peaks were added in ascending order, so the positions expected below are the same in the
    // list and in frequency order.
    DLIndexPeaksByFrequency(block_.get(), peaks_.data(), 3, 0);
    EXPECT_EQ(DLPeakBucketStart(block_.get(), 10.0f), 0) << "the first bucket starts at the lowest peak";
    EXPECT_EQ(DLPeakBucketStart(block_.get(), 100.0f), 1) << "the 100 Hz bucket starts at the 120 Hz peak";
    EXPECT_EQ(DLPeakBucketStart(block_.get(), 16000.0f), 2) << "the 16000 Hz bucket starts at the 16100 Hz peak";
    // Compares two lookups instead of naming a position, so it only requires that 90000 Hz and
    // 15950 Hz share a bucket start.
    EXPECT_EQ(DLPeakBucketStart(block_.get(), 90000.0f), DLPeakBucketStart(block_.get(), 15950.0f))
        << "a frequency past the last bucket did not use the last bucket";
    EXPECT_EQ(DLPeakBucketStart(block_.get(), -5.0f), 0) << "a negative frequency did not use the first bucket";
}

}  // namespace
