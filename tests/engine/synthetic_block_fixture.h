// One analysis block of synthetic audio for the peak and selection tests: a 44.1 kHz track (512-sample
// frames, a 32-frame block with a 32-frame margin, 8 look-ahead frames) whose worker block state is
// filled with sums of sines per channel group, split into bands, and run through the peak extraction
// and, frame by frame, the fundamental selection with a group history. The mode is applied as the run
// starts; every setting it touches is put back when it ends.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis_run_fixture.h"
#include "document/timing/playback_start_time.h"
#include "engine/analysis/block_peaks.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/candidate_state.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/fundamental_selection.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping_options.h"

// One sine of a test signal: channel group (0 mono or mix, 1 left, 2 right), amplitude (full scale
// 32767), frequency.
struct TestSine {
    uint32_t channel;
    float amplitude;
    double frequency;
};

class SyntheticBlock {
public:
    // polyphonyCode: a voice count or a mode code, applied when the run starts; channelSlots 1 or 3.
    SyntheticBlock(uint16_t polyphonyCode, uint32_t channelSlots) {
        savedMode_ = FepAnalysisMode;
        FepAnalysisMode = polyphonyCode;
        PlaybackStartTime = 0.0;
        run_ = std::make_unique<AnalysisRun>(44100, channelSlots);
        DLBlockState* s = run_->state();
        s->fundamentalMin = DLFundamentalMin;
        s->fundamentalMax = DLFundamentalMax;
        s->choiceFrequencyMax = DLChoiceFrequencyMax;
        s->block = 0;
        s->firstBlock = 0;
        s->section = -1;
        DLBlockTablesReset(s);
    }
    ~SyntheticBlock() {
        run_.reset();
        DLSetAnalysisMode(12, false);
        FepAnalysisMode = savedMode_;
    }
    SyntheticBlock(const SyntheticBlock&) = delete;
    SyntheticBlock& operator=(const SyntheticBlock&) = delete;

    DLBlockState* state() { return run_->state(); }
    AnalysisRun& run() { return *run_; }
    int32_t First() { return static_cast<int32_t>(state()->firstFrame); }
    int32_t End() { return state()->endFrame + static_cast<int32_t>(DLLookaheadFrames); }

    // Adds the sines to their channel groups (a stereo run's mix group gets the mean of left and right).
    void Fill(const std::vector<TestSine>& sines) {
        for (const TestSine& s : sines) {
            run_->FillSine(s.channel, s.amplitude, s.frequency, 0.3);
            if (state()->channelGroupCount >= 3 && s.channel > 0) {
                run_->FillSine(0, s.amplitude * 0.5f, s.frequency, 0.3);
            }
        }
        DLSplitIntoBands(state());
    }

    // Finds the block's peaks.
    void FindPeaks() { DLFindBlockPeaks(state()); }

    // The frame's peaks (a block frame) as found.
    std::vector<DLSpectralPeak> Peaks(int32_t frame) {
        uint32_t n = 0;
        const DLSpectralPeak* p = DLFramePeaks(state(), frame, &n);
        return std::vector<DLSpectralPeak>(p, p + n);
    }

    // Runs the selection over the frames [First(), End()) in order with one history of 0.2 s and
    // keeps each frame's accepted groups.
    void SelectAll() {
        const uint32_t length = static_cast<uint32_t>(0.2 / DLTracks[0].timeStep + 0.5001);
        history_.assign(length, DLFrameNotes{});
        groups_.assign(static_cast<size_t>(End() - First()), {});
        for (int32_t f = First(); f < End(); ++f) {
            DLSpectralPeak* peaks = DLFramePeakRow(state(), f);
            const uint32_t count = state()->peakCounts[f - First()];
            DLHarmonicGroup* groups = state()->groups;
            uint16_t groupCount = 0;
            DLSelectFrameFundamentals(state(), peaks, count, groups, &groupCount, f, history_.data(), length);
            groups_[f - First()].assign(groups, groups + groupCount);
        }
    }

    // The groups the selection accepted in a frame.
    const std::vector<DLHarmonicGroup>& Groups(int32_t frame) { return groups_[frame - First()]; }

private:
    std::unique_ptr<AnalysisRun> run_;
    std::vector<DLFrameNotes> history_;
    std::vector<std::vector<DLHarmonicGroup>> groups_;
    uint16_t savedMode_ = 0;
};
