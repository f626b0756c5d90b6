// A frame's peaks and the worker's candidate table for the candidate search and selection tests: a
// block state holding only the candidate table, the peak index and the sort stacks, fundamentals
// sought from 31 to 4300 Hz and a run record of four voices without mode flags (mono).
// Peaks are added by frequency and level; the settings it touches are put back when it ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_record.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/candidate_state.h"
#include "engine/analysis/index_sorts.h"

class SearchTable : public ::testing::Test {
protected:
    void SetUp() override {
        savedSlots_ = AnalysisChannelSlots;
        AnalysisChannelSlots = 1;
        state_ = std::make_unique<DLBlockState>();
        state_->run.voices = 4;
        state_->fundamentalMin = 31.0f;
        state_->fundamentalMax = 4300.0f;
        state_->choiceFrequencyMax = 4300.0f;
        state_->firstFrame = 32;
        state_->endFrame = 64;
        ASSERT_TRUE(DLCandidateStateInit(&state_->candidateTable, state_.get(), 1)) << "no candidate table";
        state_->candidateTable.timeStep = 512.0 / 44100.0;
        state_->candidateTable.upperFrequencyLimit = 4300.0f;
    }
    void TearDown() override {
        DLCandidateStateFree(&state_->candidateTable);
        AnalysisChannelSlots = savedSlots_;
    }

    // Appends a peak; returns its index.
    int32_t Peak(float f, float level, int16_t pan = 0) {
        DLSpectralPeak p{};
        p.frequency = f;
        p.pitch = FreqToPitch(f, 440.0f);
        p.level = level;
        p.pan = pan;
        peaks_.push_back(p);
        return static_cast<int32_t>(peaks_.size()) - 1;
    }
    // Orders the peaks by frequency, as the search expects.
    void Index() { DLIndexPeaksByFrequency(state_.get(), peaks_.data(), PeakCount(), 0); }
    uint32_t PeakCount() const { return static_cast<uint32_t>(peaks_.size()); }
    DLCandidateState& Table() { return state_->candidateTable; }

    // The candidate whose seeds of harmonics a and b are the peaks pa and pb, or null.
    const DLFundamentalCandidate* Seeded(int32_t a, int32_t pa, int32_t b, int32_t pb) {
        for (uint32_t i = 0; i < Table().count; ++i) {
            const DLFundamentalCandidate& c = Table().candidates[i];
            if (c.frequency != 0.0f && c.slots[a - 1].secondPeak == pa && c.slots[b - 1].secondPeak == pb) return &c;
        }
        return nullptr;
    }
    // The candidates near f (within 1 %).
    uint32_t Near(float f) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < Table().count; ++i) {
            const float c = Table().candidates[i].frequency;
            n += (c > f * 0.99f && c < f * 1.01f) ? 1 : 0;
        }
        return n;
    }

    uint32_t savedSlots_ = 1;
    std::unique_ptr<DLBlockState> state_;
    std::vector<DLSpectralPeak> peaks_;
};
